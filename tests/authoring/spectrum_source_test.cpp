/*
 * Checks that [spectrum] blocks in a problem source are parsed line by line with errors on the
 * right lines, that their points become chart columns and rows, and that a built task stores each
 * spectrum where it can be read back under its name. The SpectrumBuild fixture first builds a
 * system library from system.vxp into its temporary folder; build() parses a source and builds it
 * only when parsing found nothing, and lint() reads the built task back with the libraries open in
 * a separate state.
 */
#include "authoring/builder.h"
#include "authoring/lint.h"
#include "authoring/object_save.h"
#include "authoring/problem_source.h"
#include "spectra/named_spectrum.h"
#include "spectra/spectrum_window.h"
#include "storage/libraries.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace vexlon;
using namespace vexlon::authoring;
using vexlon::test::TempDir;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<SourceError> parseErrors(const std::string& text) {
    std::vector<SourceError> errors;
    ParseProblemSource(text, errors);
    return errors;
}

// A problem whose question shows the spectra given after it.
std::string problemWith(const std::string& spectra) {
    return R"([graph]
 Т1          Т2
 |           |
 У           ?1
             |
             ГH
             |
             ЛIR

  Т3       Т4
  |        |
  П        Н
  |
  С1

[arrows]
У -> ?1
?1 -> П
?1 -> Н
ГH - С1

[text 1]
Spectra
[text 2]
Draw it.
[text 3]
Right.
[text 4]
Wrong.
[structure 1]
~-~-OH
)" + spectra;
}

const char* kGoodSpectra = R"(
# ethanol
[spectrum H pmr]
3.69 2
# the OH proton moves with the solvent
2.61 1
1.22 3

[spectrum IR ir]
3350 70
2970 40
1050 60
)";

struct SpectrumBuild : ::testing::Test {
    TempDir dir;
    storage::RecordingSink sink;
    storage::EngineState state{dir.path(), &sink};
    std::filesystem::path library = dir / "SYSTEM.BIB";
    std::filesystem::path task = dir / "t.str";
    void SetUp() override {
        std::vector<SourceError> errors;
        ProblemSource src = ParseProblemSource(readFile(VEXLON_DATA_DIR "/system/system.vxp"), errors);
        ASSERT_TRUE(BuildLibrary(state, src, library, errors));
        state.SystemLibraryPath = library;
    }
    std::vector<SourceError> build(const std::string& text) {
        std::vector<SourceError> errors;
        ProblemSource src = ParseProblemSource(text, errors);
        // The errors returned are either the parse errors or, if there were none, the build
        // errors.
        if (errors.empty()) BuildProblem(state, src, task, errors);
        return errors;
    }
    std::vector<std::string> lint() {
        // This state has no sink, and the libraries are opened for LintTask and closed again
        // afterwards.
        storage::EngineState s(dir.path());
        EXPECT_TRUE(storage::OpenLibraries(s, library));
        std::vector<std::string> out;
        for (const auto& f : LintTask(s, task)) out.push_back(f.what);
        storage::CloseLibraries(s);
        return out;
    }
};

bool anyContains(const std::vector<std::string>& list, const std::string& part) {
    for (const auto& s : list)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(SpectrumSource, BadBlocksAreErrorsOnTheirLines) {
    const struct {
        std::string body;
        int line; // of the error, the header being line 1
        std::string says;
    } cases[] = {
        {"[spectrum A nmr]\n1 1\n", 1, "pmr, c13, mass, ir or uv"},
        {"[spectrum A pmr]\n# shifts\n7.26 1\n-1.5 2\n", 4, "two numbers of 0 or more"},
        {"[spectrum A pmr]\n7.26 1 A\n", 2, "two numbers"},
        {"[spectrum A c13]\n77 1\nrange 0 50 full 1\n", 3, "strictly inside"},
        {"[spectrum A c13]\n77 1\nrange 0 200 full 1\n20 1\n", 4, "put it last"},
        {"[spectrum A mass]\n43 100\nrange 0 50 full 100\n", 3, "takes no range"},
        {"[spectrum A pmr]\n\n# nothing\n", 1, "no lines"},
        {"[spectrum A ir]\n4500 10\n1700 90\n", 2, "from 400 to 4000"},
        {"[spectrum A uv]\n200 120\n300 10\n", 2, "0 to 100"},
        {"[spectrum A ir]\n1700 90\n", 1, "at least two"},
        {"[spectrum A ir]\n1700 90\n1701 80\n", 3, "same column"},
    };
    for (const auto& c : cases) {
        std::vector<SourceError> errors = parseErrors(c.body);
        ASSERT_EQ(errors.size(), 1u) << c.body;
        EXPECT_EQ(errors[0].line, c.line) << c.body;
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].message;
    }
    // Line spectra share the texts' names, point spectra the objects'.
    EXPECT_EQ(parseErrors("[text 1]\nx\n[spectrum 1 pmr]\n1 1\n").size(), 1u);
    EXPECT_TRUE(parseErrors("[text 1]\nx\n[spectrum 1 ir]\n1700 90\n1200 50\n").empty());
}

TEST(SpectrumSource, PointsBecomeColumnsAndRowsOfTheChart) {
    std::vector<SourceError> errors;
    ProblemSource src = ParseProblemSource("[spectrum U uv]\n400 0\n200 100\n", errors);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(src.spectra.size(), 1u);
    const spectra::Spectrum& s = src.spectra[0].points;
    ASSERT_EQ(s.pointCount, 2);
    // Sorted from left to right; 0 % on the base line, 100 % at the top.
    const spectra::InnerFrame f = spectra::PointFrame(spectra::kUv);
    // The 400 nm, 0 % point comes first at column lround((width − 26) / 4) on row 3; the 200 nm,
    // 100 % point is at column (width − 26) / 2 on row height − 5.
    EXPECT_EQ(s.x[0], std::lround((spectra::kSpectrumWindow.width() - 26) / 4.0));
    EXPECT_EQ(s.y[0], 3);
    EXPECT_EQ(s.x[1], (spectra::kSpectrumWindow.width() - 26) / 2);
    EXPECT_EQ(s.y[1], f.height() - 5);
    // The IR chart changes its scale at 2000 cm-1, one tick step per 500 above and per 200 below.
    const int step = spectra::IrTickStep();
    // For example, 4000 to 2000 is four steps of 500, so column 4·step; 1800 adds one step of 200;
    // and 400 adds seven more steps of 200, for 12·step in all; IrWavenumber maps a column back to
    // its wavenumber.
    EXPECT_EQ(spectra::IrColumn(4000), 0);
    EXPECT_EQ(spectra::IrColumn(2000), 4 * step);
    EXPECT_EQ(spectra::IrColumn(1800), 5 * step);
    EXPECT_EQ(spectra::IrColumn(400), 12 * step);
    EXPECT_DOUBLE_EQ(spectra::IrWavenumber(5 * step), 1800);
}

TEST_F(SpectrumBuild, SpectraAreStoredWhereTheRunReadsThem) {
    std::vector<SourceError> errors = build(problemWith(kGoodSpectra));
    ASSERT_TRUE(errors.empty()) << errors[0].line << ": " << errors[0].message;
    spectra::Spectrum h, ir;
    ASSERT_TRUE(spectra::ReadTaskSpectrum(state, task, "H", h));
    EXPECT_EQ(h.kind, spectra::kPmr);
    ASSERT_EQ(h.lineCount, 3);
    // The second line of the source, 2.61, is stored as lines[1], and fullScale is 3 here, the
    // largest of the intensities 2, 1 and 3.
    EXPECT_EQ(h.lines[1].position, 2.61);
    EXPECT_EQ(h.fullScale, 3);
    ASSERT_TRUE(spectra::ReadTaskSpectrum(state, task, "IR", ir));
    EXPECT_EQ(ir.kind, spectra::kIr);
    ASSERT_EQ(ir.pointCount, 3);
    EXPECT_EQ(ir.x[0], spectra::IrColumn(3350));
    EXPECT_EQ(ir.y[0], spectra::AbsorbanceRow(spectra::kIr, 70));
    EXPECT_TRUE(lint().empty()) << lint().front();
}

TEST_F(SpectrumBuild, LintFindsBadSpectraAndAProtonSpectrumWithoutItsStructure) {
    std::string source = problemWith(kGoodSpectra);
    const std::string link = "ГH - С1\n";
    // Deleting this link line from [arrows] leaves the proton spectrum H with no structure
    // attached, which builds without error but is found by lint.
    source.replace(source.find(link), link.size(), "");
    std::vector<SourceError> errors = build(source);
    ASSERT_TRUE(errors.empty()) << errors[0].line << ": " << errors[0].message;
    EXPECT_TRUE(anyContains(lint(), "proton spectrum H has no structure attached"));
    // A record spoilt afterwards: two letters on a line.
    storage::TextLines bad = {"H7.2 1 A B", "1.2 3"};
    // The record is overwritten with text that the spectrum reader cannot parse; lint reports it,
    // and reading it fails with a message through the sink, as does reading a name the task file
    // lacks.
    ASSERT_TRUE(SaveText(state, task, "H", bad));
    EXPECT_TRUE(anyContains(lint(), "spectrum H is bad"));
    sink.messages.clear();
    spectra::Spectrum s;
    EXPECT_FALSE(spectra::ReadTaskSpectrum(state, task, "H", s));
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().text, "Bad Spectrum Data");
    EXPECT_FALSE(spectra::ReadTaskSpectrum(state, task, "ZZ", s));
    EXPECT_EQ(sink.messages.back().text, "No such Spectrum in the Task File");
}
