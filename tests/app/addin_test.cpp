/*
 * Tests the add-in file that TAddinAccessor saves and loads. The file is a signature word followed
 * by blocks, each framed as size, type, content and a repeated size. The content of a mask block
 * is a component stream naming TStructureMaskBlock and its OwnedBy property, followed by the mask
 * bytes. The helpers in the unnamed namespace build these bytes by hand, so the tests can compare
 * whole files and damage them at chosen places. A parameterised suite checks how many blocks Load
 * keeps before each kind of damage, and the last tests cover the registrator, cloning, removal and
 * the file name.
 */
#include "app/addin.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace vexlon::app;
using vexlon::test::TempDir;

namespace {

// Little-endian 32-bit word, going through uint32_t so negative values keep their two's complement
// bytes: 3 gives {3, 0, 0, 0} and -5 gives {0xFB, 0xFF, 0xFF, 0xFF}.
std::vector<uint8_t> le32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// One block as the file holds it: size, type, content, size.
std::vector<uint8_t> fileBlock(int32_t type, const std::vector<uint8_t>& content, int32_t trailing) {
    // The trailing size is a separate argument so a test can make it disagree with the leading
    // one; well-formed blocks pass content.size().
    std::vector<uint8_t> out = le32(static_cast<int32_t>(content.size()));
    append(out, le32(type));
    append(out, content);
    append(out, le32(trailing));
    return out;
}

// Content of a mask block as the block itself writes it, used as the expected bytes and as good
// content in the file tests.
std::vector<uint8_t> maskContent(const std::string& owner, const std::vector<uint8_t>& mask) {
    TStructureMaskBlock b;
    b.OwnedBy = owner;
    b.Mask = mask;
    return b.SaveToStream();
}

void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> signature() { return le32(static_cast<int32_t>(kAddinSignature)); }

// The dynamic_cast on a reference throws std::bad_cast if block i is not a mask, so a wrong block
// type fails the test instead of being read as a mask.
const TStructureMaskBlock& mask(const TAddinAccessor& a, size_t i) {
    return dynamic_cast<const TStructureMaskBlock&>(*a.Get(i));
}

} // namespace

TEST(AddinFile, MaskContentIsTheComponentStreamThenTheMask) {
    // Expected layout: the stream head, the class name after a one-byte length (19), a zero byte,
    // the property name after its length (7), the short string tag with a one-byte length (2) and
    // the text, two zero bytes, then the mask size as a 32-bit word and the mask itself.
    std::vector<uint8_t> expected = bytesOf("TPF0");
    expected.push_back(19);
    append(expected, bytesOf("TStructureMaskBlock"));
    expected.push_back(0);
    expected.push_back(7);
    append(expected, bytesOf("OwnedBy"));
    expected.push_back(6); // short string tag
    expected.push_back(2);
    append(expected, bytesOf("S1"));
    expected.push_back(0);
    expected.push_back(0);
    append(expected, le32(3));
    append(expected, {1, 2, 3});
    EXPECT_EQ(maskContent("S1", {1, 2, 3}), expected);
}

TEST(AddinFile, SaveWritesSignatureAndFramedBlocksAndLoadReadsThemBack) {
    TempDir dir;
    TAddinAccessor out;
    auto a = std::make_unique<TStructureMaskBlock>();
    a->OwnedBy = "S1";
    a->Mask = {9, 8, 7};
    auto b = std::make_unique<TStructureMaskBlock>();
    b->Mask = {}; // empty owner and empty mask
    out.Add(std::move(a));
    out.Add(std::move(b));
    ASSERT_TRUE(out.Save(dir / "t.sta"));

    // Both blocks have type 1 and a trailing size equal to their content size, so the file is the
    // signature followed by the two framed blocks with nothing in between.
    std::vector<uint8_t> expected = signature();
    append(expected, fileBlock(1, maskContent("S1", {9, 8, 7}), static_cast<int32_t>(maskContent("S1", {9, 8, 7}).size())));
    append(expected, fileBlock(1, maskContent("", {}), static_cast<int32_t>(maskContent("", {}).size())));
    EXPECT_EQ(readFile(dir / "t.sta"), expected);

    TAddinAccessor in;
    ASSERT_TRUE(in.Load(dir / "t.sta"));
    ASSERT_EQ(in.Count(), 2u);
    EXPECT_EQ(mask(in, 0).OwnedBy, "S1");
    EXPECT_EQ(mask(in, 0).Mask, (std::vector<uint8_t>{9, 8, 7}));
    // OwnerRecordNumber is not part of the stream, so a freshly loaded block holds -1 there.
    EXPECT_EQ(mask(in, 0).OwnerRecordNumber, -1);
    EXPECT_EQ(mask(in, 1).OwnedBy, "");
    EXPECT_TRUE(mask(in, 1).Mask.empty());
}

TEST(AddinFile, LongOwnerNamesUseTheLongStringTagBothWays) {
    TStructureMaskBlock b;
    // 300 characters is more than the 255 a one-byte length can count, so the owner has to be
    // written under the long string tag.
    b.OwnedBy = std::string(300, 'A');
    b.Mask = {5};
    auto content = b.SaveToStream();
    // Offset 33 skips the stream head (4), the class name length and name (1 + 19), one zero byte,
    // and the property name length and name (1 + 7), landing on the tag of the OwnedBy value.
    EXPECT_EQ(content[4 + 1 + 19 + 1 + 1 + 7], 12); // long string tag
    TStructureMaskBlock c;
    c.LoadFromStream(content);
    EXPECT_EQ(c.OwnedBy, b.OwnedBy);
    EXPECT_EQ(c.Mask, b.Mask);
}

TEST(AddinFile, OtherPropertiesOfTheStreamAreSkipped) {
    // A stream with an extra Tag property ahead of OwnedBy, and OwnedBy under the UTF-8 string tag
    // with a four-byte length; loading has to step over Tag by its type and still find the owner
    // and the mask.
    std::vector<uint8_t> content = bytesOf("TPF0");
    content.push_back(19);
    append(content, bytesOf("TStructureMaskBlock"));
    content.push_back(0);
    content.push_back(3);
    append(content, bytesOf("Tag"));
    content.push_back(2); // int8
    content.push_back(42);
    content.push_back(7);
    append(content, bytesOf("OwnedBy"));
    content.push_back(20); // UTF-8 string
    append(content, le32(2));
    append(content, bytesOf("C5"));
    content.push_back(0);
    content.push_back(0);
    append(content, le32(1));
    content.push_back(77);
    TStructureMaskBlock b;
    b.LoadFromStream(content);
    EXPECT_EQ(b.OwnedBy, "C5");
    EXPECT_EQ(b.Mask, std::vector<uint8_t>{77});
}

// One damaged file: the bytes written, the result expected from Load, and how many blocks the
// accessor should still hold afterwards.
struct DamageCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t blocksKept;
};

class AddinDamage : public testing::TestWithParam<DamageCase> {};

std::vector<DamageCase> damageCases() {
    auto good = maskContent("S1", {1, 2});
    auto goodBlock = fileBlock(1, good, static_cast<int32_t>(good.size()));
    auto other = maskContent("S2", {3});
    auto otherBlock = fileBlock(1, other, static_cast<int32_t>(other.size()));
    std::vector<DamageCase> cases;
    // A file holding only the signature is valid and has no blocks; shorter files and a wrong
    // signature fail with nothing kept.
    cases.push_back({"only the signature", signature(), true, 0});
    cases.push_back({"empty file", {}, false, 0});
    cases.push_back({"three bytes", {0x01, 0xB6, 0x05}, false, 0});
    cases.push_back({"wrong signature", le32(0x12345678), false, 0});
    {
        auto b = signature();
        append(b, goodBlock);
        append(b, fileBlock(7, {1, 2, 3, 4, 5}, 5)); // a type nobody registered
        append(b, otherBlock);
        // Type 7 has no registered factory; its block is passed over by its sizes and Load goes
        // on, keeping the two mask blocks on either side.
        cases.push_back({"unknown type is skipped", b, true, 2});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // The second block's trailing size is one more than its content, so Load stops after the
        // first block and reports failure.
        append(b, fileBlock(1, other, static_cast<int32_t>(other.size()) + 1));
        append(b, goodBlock);
        cases.push_back({"trailing size differs", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // After a good block come a size word and only two bytes where the four-byte type should
        // be.
        append(b, le32(static_cast<int32_t>(other.size())));
        append(b, {1, 0});
        cases.push_back({"short type word", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // The size claims 1000 bytes but only three follow the type.
        append(b, le32(1000));
        append(b, le32(1));
        append(b, {1, 2, 3});
        cases.push_back({"content shorter than its size", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        append(b, le32(-5));
        append(b, le32(1));
        cases.push_back({"negative size", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // The frame of this block is intact; only the first stream byte changes, so the failure
        // comes from reading the content.
        auto bad = good;
        bad[0] = 'X'; // no TPF0
        append(b, fileBlock(1, bad, static_cast<int32_t>(bad.size())));
        cases.push_back({"damaged component stream", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // Dropping the last byte leaves the mask one byte shorter than the 2 its size word gives,
        // while the frame sizes still agree with the shortened content.
        auto cut = good;
        cut.resize(cut.size() - 1); // mask shorter than its size word
        append(b, fileBlock(1, cut, static_cast<int32_t>(cut.size())));
        cases.push_back({"mask shorter than its size", b, false, 1});
    }
    {
        auto b = signature();
        append(b, goodBlock);
        // Cutting two bytes from the end breaks the trailing size of the only block, so even that
        // block is not kept and the count is 0.
        b.resize(b.size() - 2); // trailing size cut off
        cases.push_back({"trailing size cut off", b, false, 0});
    }
    {
        auto b = signature();
        append(b, fileBlock(1, {}, 0)); // an empty mask content cannot be a mask
        cases.push_back({"empty content of a mask", b, false, 0});
    }
    return cases;
}

TEST_P(AddinDamage, LoadKeepsTheBlocksReadBeforeTheDamage) {
    TempDir dir;
    writeFile(dir / "t.sta", GetParam().bytes);
    TAddinAccessor a;
    // blocksKept counts only blocks from the file, so a stale block surviving Load would make the
    // count one too high.
    auto stale = std::make_unique<TStructureMaskBlock>();
    a.Add(std::move(stale)); // Load starts by clearing
    EXPECT_EQ(a.Load(dir / "t.sta"), GetParam().ok);
    EXPECT_EQ(a.Count(), GetParam().blocksKept);
    if (a.Count() > 0) {
        EXPECT_EQ(mask(a, 0).OwnedBy, "S1");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddinDamage, testing::ValuesIn(damageCases()), [](const auto& info) {
    std::string n;
    // Characters other than letters and digits become underscores, so "only the signature" names
    // the case only_the_signature; the unsigned char cast keeps isalnum defined for bytes above
    // 127.
    for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

TEST(AddinFile, MissingFileLoadsEmptyAndFalse) {
    TempDir dir;
    TAddinAccessor a;
    EXPECT_FALSE(a.Load(dir / "none.sta"));
    EXPECT_EQ(a.Count(), 0u);
}

TEST(AddinFile, SaveIntoAnUnwritablePlaceGivesFalse) {
    TempDir dir;
    TAddinAccessor a;
    EXPECT_FALSE(a.Save(dir / "no-such-folder" / "t.sta"));
}

TEST(AddinRegistrator, RegisteringTwiceKeepsOneEntryAndUnknownTypesGiveNone) {
    TAddinRegistrator r;
    // A new registrator already holds one entry, and registering the mask class under number 1
    // again leaves the count at 1; Create gives a mask block for 1 and null for the unregistered
    // 2.
    EXPECT_EQ(r.Count(), 1u);
    r.Register(TStructureMaskBlock::kClassName, 1, [] { return std::make_unique<TStructureMaskBlock>(); });
    EXPECT_EQ(r.Count(), 1u);
    EXPECT_NE(dynamic_cast<TStructureMaskBlock*>(r.Create(1).get()), nullptr);
    EXPECT_EQ(r.Create(2), nullptr);
}

TEST(AddinBlocks, CloneCopiesOwnerNumberAndMask) {
    TStructureMaskBlock b;
    b.OwnedBy = "S7";
    b.OwnerRecordNumber = 12;
    b.Mask = {4, 5};
    auto c = Clone(b);
    auto& m = dynamic_cast<TStructureMaskBlock&>(*c);
    EXPECT_EQ(m.OwnedBy, "S7");
    EXPECT_EQ(m.OwnerRecordNumber, 12);
    EXPECT_EQ(m.Mask, b.Mask);
}

TEST(AddinBlocks, RemoveHandsTheBlockBackWithoutFreeingIt) {
    TAddinAccessor a;
    a.Add(std::make_unique<TStructureMaskBlock>());
    TAddinBlock* first = a.Get(0);
    // Remove hands back ownership as a unique_ptr holding the same pointer; a second Remove of
    // that pointer finds nothing and gives null.
    auto taken = a.Remove(first);
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Remove(first), nullptr);
}

TEST(AddinBlocks, FileNameReplacesTheExtension) {
    // Only the extension changes: task1.str becomes task1.sta in the same folder.
    EXPECT_EQ(AddinFileName("/x/task1.str"), std::filesystem::path("/x/task1.sta"));
}
