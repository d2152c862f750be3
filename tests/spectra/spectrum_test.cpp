/*
 * Tests reading spectra from records of a task file: line spectra stored as text and point spectra
 * stored as 16-bit words. The SpectrumFile fixture makes a fresh block file for each test and can
 * put raw bytes into a named record, so the reader sees exactly the bytes under test. Other tests
 * go through the authoring writers and read the result back. The checks cover round trips, derived
 * bounds and full scale, label groups, each refusal with its message, the limits on lines, labels
 * and points, and records that lack their end.
 */
#include "spectra/spectrum.h"

#include "authoring/object_save.h"
#include "storage/codepage.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "storage/task_file.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::spectra;
using storage::Block;
using storage::Cp866;

namespace {

struct SpectrumFile {
    test::TempDir dir;
    storage::RecordingSink sink;
    EngineState state{dir.path(), &sink};
    std::filesystem::path task = dir / "t.str";
    Spectrum spectrum;

    SpectrumFile() { EXPECT_TRUE(storage::CreateBlockFile(task, 12, 1, 60, 1, 2, 1)); }

    // Puts `bytes` as they are into a record of section T (texts) or S.
    void writeRaw(bool texts, const std::string& name, std::string bytes) {
        BlockFile f;
        f.open(task);
        // The section bases come from block 0, so each record is added to the section that matches
        // its kind of content.
        storage::TaskBases bases = storage::SectionBases(f.readBlockAt(0));
        // The byte count is rounded up to whole 64-byte blocks and the rest is padded with zero
        // bytes: 70 bytes become two blocks of 128.
        const auto blocks = static_cast<int16_t>((bytes.size() + 63) / 64);
        bytes.resize(blocks * 64, '\0');
        storage::AddResult added =
            storage::AddRecord(state, f, texts ? bases.t : bases.s, storage::NameFromString(name).code, blocks);
        ASSERT_TRUE(added.ok);
        // Blocks are written one after another from the record's first block, 64 bytes each,
        // copied straight from the padded bytes.
        for (int b = 0; b < blocks; ++b) {
            Block block;
            std::copy_n(bytes.begin() + b * 64, 64, block.bytes.begin());
            f.writeBlockAt(added.firstBlock + b, block);
        }
    }
    // Reads and derives a line record given as raw bytes.
    bool readLines(const std::string& bytes) {
        writeRaw(true, "R", bytes);
        return ReadNamedLineSpectrum(state, task, "R", spectrum);
    }
    // An empty string stands for no message, so comparisons fail cleanly instead of touching an
    // empty vector.
    std::string lastMessage() const { return sink.messages.empty() ? "" : sink.messages.back().text; }
};

// Words of a point record, 32 to a block, as the bytes of the record.
std::string pointWords(const std::vector<int>& words) {
    std::string bytes;
    for (int w : words) {
        // Each word is written low byte first, then high byte, two bytes per word.
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>((w >> 8) & 0xFF));
    }
    return bytes;
}

Spectrum curve(int kind, int points) {
    Spectrum s;
    s.kind = kind;
    s.pointCount = static_cast<int16_t>(points);
    for (int i = 0; i < points; ++i) {
        s.x[i] = static_cast<int16_t>(40 + 3 * i);
        // Odd points get negative y values, so the round trip also proves that signed words
        // survive.
        s.y[i] = static_cast<int16_t>(i % 2 == 0 ? 300 - i : -i);
    }
    return s;
}

} // namespace

TEST(LineSpectra, EachKindRoundTripsThroughTheTextWriter) {
    struct Case {
        int kind;
        std::vector<SpectrumLine> lines;
        std::optional<ScaleRange> range;
    };
    const Case cases[] = {
        {kPmr, {{7.26, 5}, {3.9, 2}, {2.1, 3}}, std::nullopt},
        {kC13, {{206.5, 1}, {29.8, 3}}, ScaleRange{0, 220, 4}},
        {kMass, {{58, 25}, {43, 100}, {15, 12}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SpectrumFile f;
        auto text = LineRecordText(c.kind, c.lines, c.range);
        ASSERT_TRUE(text);
        ASSERT_TRUE(authoring::SaveText(f.state, f.task, "SP", *text));
        ASSERT_TRUE(ReadNamedLineSpectrum(f.state, f.task, "SP", f.spectrum)) << f.lastMessage();
        EXPECT_EQ(f.spectrum.kind, c.kind);
        std::vector<SpectrumLine> expected = c.lines;
        // Mass lines are sorted by position on reading, so the expected list is sorted the same
        // way before comparison.
        if (c.kind == kMass)
            std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.position < b.position; });
        ASSERT_EQ(f.spectrum.lineCount, static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(f.spectrum.lines[i].position, expected[i].position);
            EXPECT_EQ(f.spectrum.lines[i].intensity, expected[i].intensity);
        }
        if (c.range) {
            // The given range 0 to 220 is widened on each side by 6% of its span, which is 13.2.
            EXPECT_DOUBLE_EQ(f.spectrum.lower, 0 - 0.06 * 220);
            EXPECT_DOUBLE_EQ(f.spectrum.upper, 220 + 0.06 * 220);
            EXPECT_EQ(f.spectrum.fullScale, 4);
        }
    }
}

TEST(LineSpectra, BoundsAndFullScaleOfAProtonSpectrum) {
    SpectrumFile f;
    // The first byte gives the kind (H here) and a zero byte ends the record. The bounds widen by
    // 6% of the span: 0.06 × (7.26 − 2.10) = 0.3096. Full scale is the largest intensity, 300.
    ASSERT_TRUE(f.readLines(std::string("H7.26 100\n2.10 300\n") + '\0'));
    EXPECT_EQ(f.spectrum.kind, kPmr);
    EXPECT_EQ(f.spectrum.lineCount, 2);
    EXPECT_NEAR(f.spectrum.lower, 2.10 - 0.3096, 1e-12);
    EXPECT_NEAR(f.spectrum.upper, 7.26 + 0.3096, 1e-12);
    EXPECT_EQ(f.spectrum.fullScale, 300);
}

TEST(LineSpectra, NumbersWithoutOrWithATrailingPointAreWhole) {
    SpectrumFile f;
    // A lower-case kind letter is accepted, and "7", "7." and "2." all read as whole numbers.
    ASSERT_TRUE(f.readLines(std::string("h7 1\n7. 2.\n") + '\0'));
    EXPECT_EQ(f.spectrum.lines[0].position, 7.0);
    EXPECT_EQ(f.spectrum.lines[1].position, 7.0);
    EXPECT_EQ(f.spectrum.lines[1].intensity, 2.0);
}

TEST(LineSpectra, MassLinesAreSortedAndStartAtZero) {
    SpectrumFile f;
    ASSERT_TRUE(f.readLines(std::string("M43 100\n15 20\n58 30\n") + '\0'));
    ASSERT_EQ(f.spectrum.lineCount, 3);
    EXPECT_EQ(f.spectrum.lines[0].position, 15);
    EXPECT_EQ(f.spectrum.lines[1].position, 43);
    EXPECT_EQ(f.spectrum.lines[1].intensity, 100);
    EXPECT_EQ(f.spectrum.lines[2].position, 58);
    // For mass spectra the lower bound is 0 and the upper bound is the largest mass, 58, with no
    // 6% margin.
    EXPECT_EQ(f.spectrum.lower, 0);
    EXPECT_EQ(f.spectrum.upper, 58);
    EXPECT_EQ(f.spectrum.fullScale, 100);
}

TEST(LineSpectra, ALastLineEndedByTheZeroByteAddsNothing) {
    SpectrumFile f;
    // The text between the last line end and the zero byte is checked but never added, so a comma
    // there still refuses the whole record.
    ASSERT_TRUE(f.readLines(std::string("H7.26 100\r\n2.10 300") + '\0'));
    ASSERT_EQ(f.spectrum.lineCount, 1);
    EXPECT_EQ(f.spectrum.lines[0].position, 7.26);
    // ... but it is still checked.
    EXPECT_FALSE(f.readLines(std::string("H7.26 100\n2,10 300") + '\0'));
}

TEST(LineSpectra, ARangeLineGivesTheBoundsAndEndsTheRecord) {
    SpectrumFile f;
    // The "*" line gives upper bound 10, lower bound 0 and full scale 500, and reading stops
    // there, so the "7 1" after it is never read.
    f.writeRaw(true, "R", std::string("C5 1\n10 0 * 500\n7 1\n") + '\0');
    BlockFile slot;
    slot.open(f.task, BlockFile::Mode::ReadOnly);
    // ReadTextSpectrum is called directly on the record's first block, which keeps the bounds as
    // given until DeriveRange runs.
    const int16_t first = storage::FindText(f.task, "R").firstBlock;
    ASSERT_TRUE(ReadTextSpectrum(f.state, slot, first, f.spectrum));
    EXPECT_EQ(f.spectrum.lineCount, 1);
    EXPECT_EQ(f.spectrum.lower, 0);
    EXPECT_EQ(f.spectrum.upper, 10);
    EXPECT_EQ(f.spectrum.fullScale, 500);
    ASSERT_TRUE(DeriveRange(f.state, f.spectrum));
    // DeriveRange then widens the range by 6% of 10 on each side, giving −0.6 and 10.6, and keeps
    // the given full scale.
    EXPECT_DOUBLE_EQ(f.spectrum.lower, -0.6);
    EXPECT_DOUBLE_EQ(f.spectrum.upper, 10.6);
    EXPECT_EQ(f.spectrum.fullScale, 500);
}

TEST(LineSpectra, LabelsOpenGroups) {
    SpectrumFile f;
    // A letter after the intensity opens a label group. "B 5 6 7" carries more than one number, so
    // only the second group has more, and the range line is not a line.
    ASSERT_TRUE(f.readLines(std::string("H7.2 1 A 5\n 1.1 3 B 5 6 7\n0.9 2\n0 10 * 500 \n") + '\0'))
        << f.lastMessage();
    EXPECT_EQ(f.spectrum.lineCount, 3);
    ASSERT_EQ(f.spectrum.labelGroups, 2);
    EXPECT_FALSE(f.spectrum.groupHasMore[0]);
    EXPECT_TRUE(f.spectrum.groupHasMore[1]);
}

TEST(LineSpectra, EachCheckGivesItsMessage) {
    struct Case {
        std::string record;
        std::string message; // UTF-8
    };
    const Case cases[] = {
        {"X7 1\n", "Неправильный тип спектра X"},
        {std::string(1, '\0'), "Неправильный тип спектра #0"},
        {"H7,2 1\n", "Недопустимый символ в строке 7,2 1"},
        {"H7.2 1 A B\n", "В строке 7.2 1 A B более одной буквы"},
        {"H7.2 1 A 5 \n", "Проверьте строку 7.2 1 A 5   после метки A"},
        {"H7.2 1 A5\n", "Проверьте строку 7.2 1 A5  после метки A"},
        {"H7.26 100 \n", "Проверьте сдвиг и интенсивность в строке 7.26 100 "},
        {"H7.26 100 3\n", "Проверьте сдвиг и интенсивность в строке 7.26 100 3"},
        {"H7.2 A 5\n", "Проверьте сдвиг и интенсивность в строке 7.2 A 5"},
        {"H7.2.1 1\n", "Плохая запись числа в строке 7.2.1 1"},
        {"H7.2 1 A 5..\n", "Плохая запись числа в строке 7.2 1 A 5.."},
        {"H5 10\n0 4 * 100\n", " Плохо заданы границы шкалы"},
        {"H\n", "В спектре нет ни одной линии"},
        {"M0 10 * 100\n", "В спектре нет ни одной линии"},
    };
    for (const auto& c : cases) {
        SpectrumFile f;
        EXPECT_FALSE(f.readLines(c.record + '\0')) << c.record;
        EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), c.message) << c.record;
    }
}

TEST(LineSpectra, AtMostThirtyFiveLinesAndNineLabelGroups) {
    // Each line takes its index as position with intensity 1. The tail " A 1" gives every line its
    // own label group.
    auto lines = [](int n, const char* tail) {
        std::string s = "H";
        for (int i = 0; i < n; ++i) s += std::to_string(i) + " 1" + tail + "\n";
        return s + '\0';
    };
    SpectrumFile f;
    ASSERT_TRUE(f.readLines(lines(kMaxLines, "")));
    EXPECT_EQ(f.spectrum.lineCount, kMaxLines);
    EXPECT_FALSE(f.readLines(lines(kMaxLines + 1, "")));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Слишком много линий в спектре: их может быть не больше 35");
    ASSERT_TRUE(f.readLines(lines(kMaxLabelGroups, " A 1")));
    EXPECT_EQ(f.spectrum.labelGroups, kMaxLabelGroups);
    EXPECT_FALSE(f.readLines(lines(kMaxLabelGroups + 1, " A 1")));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Слишком много меток в спектре: их может быть не больше 9");
}

TEST(LineSpectra, ARecordWithoutItsEndIsRefused) {
    SpectrumFile f;
    std::string unended = "H";
    while (unended.size() < 128) unended += "1 1\n";
    // Exactly two blocks with no zero byte anywhere, since the padding in writeRaw adds nothing to
    // a whole 128 bytes.
    unended.resize(128, '1');
    EXPECT_FALSE(f.readLines(unended));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Запись спектра повреждена: нет её конца");
}

TEST(LineSpectra, TheWriterRefusesWhatCannotReadBack) {
    // The writer refuses more than kMaxLines lines, a negative position, and a point kind such as
    // kIr.
    EXPECT_FALSE(LineRecordText(kPmr, std::vector<SpectrumLine>(kMaxLines + 1, {1, 1})));
    EXPECT_FALSE(LineRecordText(kPmr, {{-0.5, 1}}));
    EXPECT_FALSE(LineRecordText(kIr, {{1, 1}}));
    EXPECT_TRUE(LineRecordText(kPmr, std::vector<SpectrumLine>(kMaxLines, {1, 1})));
}

TEST(PointSpectra, RoundTripThroughTheObjectWriter) {
    // 14 points fill one block, 15 need two; 128 is the most.
    const struct {
        // The counts match two leading words, two words per point and one end word at 32 words a
        // block: 2 + 28 + 1 = 31 fits one block, 2 + 30 + 1 = 33 needs two, 2 + 256 + 1 = 259
        // needs nine.
        int kind, points, blocks;
    } cases[] = {{kIr, 14, 1}, {kUv, 15, 2}, {kIr, kMaxPoints, 9}, {kUv, 0, 1}};
    for (const auto& c : cases) {
        SpectrumFile f;
        EXPECT_EQ(PointRecordBlocks(c.points), c.blocks);
        const Spectrum written = curve(c.kind, c.points);
        ASSERT_TRUE(authoring::SavePointSpectrum(f.state, f.task, "IRX", written));
        ASSERT_TRUE(ReadNamedPointSpectrum(f.state, f.task, "IRX", f.spectrum)) << f.lastMessage();
        EXPECT_EQ(f.spectrum.kind, c.kind);
        ASSERT_EQ(f.spectrum.pointCount, c.points);
        for (int i = 0; i < c.points; ++i) {
            EXPECT_EQ(f.spectrum.x[i], written.x[i]);
            EXPECT_EQ(f.spectrum.y[i], written.y[i]);
        }
        // The saved object is also listed in the catalog with kind kDisplaySpectrum.
        EXPECT_EQ(storage::FindObject(f.task, "IRX").kind, storage::kDisplaySpectrum);
    }
}

TEST(PointSpectra, TheEndMarkEndsThePointsWhereverItStands) {
    SpectrumFile f;
    // The end mark straight after the two leading words leaves no points, and the word after it is
    // never read.
    f.writeRaw(false, "P", pointWords({33333, 0, 999, 5}));
    ASSERT_TRUE(ReadNamedPointSpectrum(f.state, f.task, "P", f.spectrum));
    EXPECT_EQ(f.spectrum.pointCount, 0);
    // A 999 in place of a y value leaves only the complete pairs.
    f.writeRaw(false, "Q", pointWords({33332, 7, 10, 20, 30, 999}));
    ASSERT_TRUE(ReadNamedPointSpectrum(f.state, f.task, "Q", f.spectrum));
    EXPECT_EQ(f.spectrum.kind, kUv);
    EXPECT_EQ(f.spectrum.pointCount, 1);
    EXPECT_EQ(f.spectrum.x[0], 10);
    EXPECT_EQ(f.spectrum.y[0], 20);
}

TEST(PointSpectra, TooManyOrUnendedPointsAreRefused) {
    SpectrumFile f;
    std::vector<int> words = {33333, 0};
    // kMaxPoints + 1 pairs come before the end mark, which is one point too many.
    for (int i = 0; i < 2 * (kMaxPoints + 1); ++i) words.push_back(i);
    words.push_back(999);
    f.writeRaw(false, "P", pointWords(words));
    EXPECT_FALSE(ReadNamedPointSpectrum(f.state, f.task, "P", f.spectrum));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Слишком много точек в спектре: их может быть не больше 128");

    // One full block of words with no end mark among them makes the record unended.
    words.assign(32, 1);
    words[0] = 33333;
    f.writeRaw(false, "Q", pointWords(words));
    EXPECT_FALSE(ReadNamedPointSpectrum(f.state, f.task, "Q", f.spectrum));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Запись спектра повреждена: нет её конца");

    // A first word of 12 is no spectrum kind, so the record is refused and the message names it.
    words[0] = 12;
    f.writeRaw(false, "S", pointWords(words));
    EXPECT_FALSE(ReadNamedPointSpectrum(f.state, f.task, "S", f.spectrum));
    EXPECT_EQ(storage::Cp1251ToUtf8(f.lastMessage()), "Это не спектр: S");
}

TEST(PointSpectra, TheWriterRefusesPointsThatWouldNotReadBack) {
    SpectrumFile f;
    // The bytes of the whole file are kept, to prove that the refused writes leave it untouched.
    const auto before = storage::ReadWholeFile(f.task);
    Spectrum endMark = curve(kIr, 3);
    // A y value equal to the end mark would cut the points short on reading.
    endMark.y[1] = kPointsEnd;
    Spectrum tooMany = curve(kUv, 3);
    tooMany.pointCount = kMaxPoints + 1;
    // A line kind cannot be stored as points, so even a valid curve of kPmr is refused.
    Spectrum lines = curve(kPmr, 3);
    for (const Spectrum* s : {&endMark, &tooMany, &lines}) {
        EXPECT_FALSE(PointRecordProblem(*s).empty());
        EXPECT_FALSE(authoring::SavePointSpectrum(f.state, f.task, "IRX", *s));
    }
    EXPECT_EQ(storage::ReadWholeFile(f.task), before);
}
