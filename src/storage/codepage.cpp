/*
 * Converts between UTF-8 and two single-byte code pages, using a 128-entry table per page that
 * gives the Unicode character for each byte from 0x80 to 0xFF. Bytes below 0x80 pass through
 * unchanged in both directions. The public converters only choose the table, and NextCodePoint and
 * AppendUtf8 are the UTF-8 decoder and encoder that both directions share.
 */
#include "storage/codepage.h"

#include <array>

namespace vexlon::storage {

namespace {
// Upper halves (0x80..0xFF) of the two code pages as Unicode.
constexpr char16_t kCp866High[128] = {
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
    u'Ё', u'ё', u'Є', u'є', u'Ї', u'ї', u'Ў', u'ў', u'°', u'∙', u'·', u'√', u'№', u'¤', u'■', u'\u00A0',
};
constexpr char16_t kCp1251High[128] = {
    u'Ђ', u'Ѓ', u'‚', u'ѓ', u'„', u'…', u'†', u'‡', u'€', u'‰', u'Љ', u'‹', u'Њ', u'Ќ', u'Ћ', u'Џ',
    u'ђ', u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'\uFFFD', u'™', u'љ', u'›', u'њ', u'ќ', u'ћ', u'џ',
    u'\u00A0', u'Ў', u'ў', u'Ј', u'¤', u'Ґ', u'¦', u'§', u'Ё', u'©', u'Є', u'«', u'¬', u'\u00AD', u'®', u'Ї',
    u'°', u'±', u'І', u'і', u'ґ', u'µ', u'¶', u'·', u'ё', u'№', u'є', u'»', u'ј', u'Ѕ', u'ѕ', u'ї',
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
};

std::string toUtf8(std::string_view bytes, const char16_t* high) {
    std::string out;
    // The reserve is only a size hint: a high byte can take up to three UTF-8 bytes, and the
    // string grows past it as needed.
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (c < 128) out.push_back(static_cast<char>(c));
        else AppendUtf8(out, high[c - 128]);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8, const char16_t* high) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp < 128) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char found = '?';
        // The 128 entries are searched in order; the first entry equal to the code point gives
        // byte 128 + k, and no match leaves '?'.
        for (int k = 0; k < 128; ++k) {
            if (high[k] == cp) {
                found = static_cast<char>(128 + k);
                break;
            }
        }
        out.push_back(found);
    }
    return out;
}
} // namespace

// The caller must keep i below s.size(), because the first byte is read without a check.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte sets how many continuation bytes follow: 110xxxxx has one, 1110xxxx two and
    // 11110xxx three. A stray continuation byte or any other form gets -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    // A bad lead byte, or a sequence cut off by the end of the string, gives U+FFFD and advances
    // only one byte, so decoding resumes at the very next byte.
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // 0x3F >> extra keeps the lead byte's payload bits: five for two-byte forms, four for
    // three-byte forms and three for four-byte forms. For C3 A9 this gives 0x03, and appending the
    // six low bits of A9 makes 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // A byte that is not 10xxxxxx breaks the sequence. Only the lead byte is consumed, so the
        // offending byte is decoded next on its own.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The encoded form is chosen by range: 0xE9 is below 0x800, so it becomes 0xC0|0x03 and
    // 0x80|0x29, the bytes C3 A9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Cp866ToUtf8(std::string_view bytes) { return toUtf8(bytes, kCp866High); }
std::string Cp1251ToUtf8(std::string_view bytes) { return toUtf8(bytes, kCp1251High); }
std::string Utf8ToCp866(std::string_view utf8) { return fromUtf8(utf8, kCp866High); }
std::string Utf8ToCp1251(std::string_view utf8) { return fromUtf8(utf8, kCp1251High); }

} // namespace vexlon::storage
