/*
 * Pins NameToCode, which packs a blank-padded four-character name into one signed 16-bit code with
 * an ok flag. Also checks its inverses, CodeToName and TrimmedName, using known codes, invalid
 * names and round trips.
 */
#include "storage/engine_state.h"
#include "storage/names.h"

#include <gtest/gtest.h>

using namespace vexlon::storage;

TEST(NameCodes, KnownNames) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {{"+++ ", 27076}, {"$SS ", 31548}, {"$TT ", 31589}, {"$FF ", 31015},
                 {"$GU ", 31070}, {"A   ", -31990}, {"0A  ", -31990}, {"0   ", -32000},
                 {"00  ", -32000}, {"000 ", -32000}, {"&   ", -32010}};
    // Different spellings can share a code: "A" and "0A" give one value, and "0", "00" and "000"
    // give another, so decoding returns one fixed form.
    for (const auto& c : cases) {
        NameCode nc = NameToCode(c.name);
        EXPECT_TRUE(nc.ok) << c.name;
        EXPECT_EQ(nc.code, c.code) << c.name;
    }
}

TEST(NameCodes, OnlyThreeCharactersBeforeASpaceCount) {
    EXPECT_EQ(NameToCode("AB C").code, NameToCode("AB  ").code);
    EXPECT_EQ(NameToCode("ABCD").code, NameToCode("ABC ").code);
}

TEST(NameCodes, InvalidAndEmptyNames) {
    NameCode lower = NameToCode("abc ");
    EXPECT_FALSE(lower.ok);
    // An invalid name still gives a code, 32767, together with ok set to false.
    EXPECT_EQ(lower.code, 32767);
    EXPECT_FALSE(NameToCode("    ").ok);
    EXPECT_FALSE(NameFromString("").ok);
}

TEST(NameCodes, EmptyNameComplainsOnlyInWindowedOutput) {
    RecordingSink sink;
    EngineState state(".", &sink);
    // Without windowed output a blank name fails silently; with it, exactly one message goes to
    // the sink.
    NameToCode("    ", &state);
    EXPECT_TRUE(sink.messages.empty());
    state.WindowedOutput = true;
    NameToCode("    ", &state);
    ASSERT_EQ(sink.messages.size(), 1u);
}

TEST(NameCodes, InverseGivesShortestForm) {
    EXPECT_EQ(CodeToName(27076), "+++ ");
    EXPECT_EQ(CodeToName(-32000), "0   ");
    EXPECT_EQ(CodeToName(-31990), "A   ");
    EXPECT_EQ(CodeToName(31548), "$SS ");
    // These round trips cover one to three characters of letters, digits and signs, and compare
    // after the padding is trimmed.
    for (const char* n : {"Z", "ZZ", "$$$", "9-#", "C1", "+"}) {
        NameCode nc = NameFromString(n);
        ASSERT_TRUE(nc.ok);
        EXPECT_EQ(TrimmedName(nc.code), n);
    }
}
