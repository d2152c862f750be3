// Chemical identity in judging: a molecule drawn in the usual notations is
// judged equal to its stored structure, and near misses stay different.
// Answers are drawn on the grid and written as Analyze writes them; stored
// structures are drawn and saved as the builder saves them.
#include "authoring/builder.h"
#include "authoring/char_art.h"
#include "engine_fixture.h"
#include "grid/grid_model.h"
#include "picture_builder.h"
#include "storage/names.h"
#include "storage/task_file.h"
#include "structure/normaliser.h"
#include "structure/stored_structure.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using structure::Identity;

namespace {

using Art = std::vector<std::string>;

// Parses character art and throws on its first art error, so a malformed table entry fails its
// test with that error's message instead of being judged as some other molecule.
authoring::ArtDrawing parse(const Art& art) {
    std::vector<authoring::ArtError> errors;
    authoring::ArtDrawing d = authoring::ParseArt(art, 2, {}, 2, errors);
    if (!errors.empty()) throw std::runtime_error("bad art: " + errors.front().message);
    return d;
}

// Result of one judgment. refused is set when the answer could not be read or read to an empty
// graph, and equal then stays false. messages holds the status messages shown while the answer was
// read, converted to UTF-8.
struct Verdict {
    bool refused = false;
    bool equal = false;
    std::vector<std::string> messages;
};

// Each judgment stores its reference in a new task file named from count_ (t1.str, t2.str, ...),
// so several judgments made with one Judging, as the Strict test does, each look up their own
// stored structure. The answer file answer.stu is rewritten each time.
class Judging {
public:
    // The answer as Analyze writes it, judged against the stored structure.
    Verdict judge(const Art& answer, const Art& stored, Identity identity = Identity::Chemical) {
        grid::GridModel model;
        authoring::PlaceDrawing(model, parse(answer));
        return judgeGrid(model, stored, identity);
    }

    // A row typed with the symbol tool: every character, dashes included,
    // is a symbol of its own cell.
    Verdict judgeTyped(const std::string& row, const Art& stored) {
        grid::GridModel model;
        // Each byte of the row, dashes included, is placed as a symbol in its own cell along row
        // 2, starting at column 2. For example, "CH3-CH2-OH" fills columns 2 to 11, and no bonds
        // are drawn.
        for (size_t k = 0; k < row.size(); ++k) model.SetSymbol(2 + static_cast<int>(k), 2, static_cast<uint8_t>(row[k]));
        return judgeGrid(model, stored, Identity::Chemical);
    }

private:
    // Saves the stored art as record "A" of a fresh task file and writes the grid as an answer
    // file. It then reads that file back, judges it, and matches it against the record. So both
    // the file formats and the comparison are covered.
    Verdict judgeGrid(grid::GridModel& model, const Art& stored, Identity identity) {
        std::vector<std::string> gridMessages;
        storage::Picture reference = authoring::DrawingPicture(parse(stored), false, gridMessages);
        std::filesystem::path task = dir / ("t" + std::to_string(++count_) + ".str");
        test::MakeTaskFile(task);
        test::StoreStructure(engine.state, task, "A", reference);

        std::filesystem::path file = dir / "answer.stu";
        model.WriteAnswerFile(file, true, true);

        storage::BlockFile in;
        in.open(file, storage::BlockFile::Mode::ReadOnly);
        // Cleared after the reference is stored, so the verdict's messages come only from reading
        // the answer.
        engine.sink.messages.clear();
        structure::JudgedAnswer judged = structure::ReadJudgedAnswer(engine.state, structure::ReadPictureEntries(in), identity);
        Verdict v;
        v.messages = engine.messagesUtf8();
        // A refused answer is never compared, so equal keeps its default false.
        if (!judged.reading.ok || judged.reading.graph.Empty()) {
            v.refused = true;
            return v;
        }
        storage::BlockFile f;
        f.open(task, storage::BlockFile::Mode::ReadOnly);
        // The structure saved as "A" is looked up in catalog 1, and the record 1 + hit.position is
        // matched with the same identity mode the answer was read with.
        storage::CatalogHit hit = storage::FindRecord(f, 1, storage::NameFromString("A").code);
        v.equal = structure::MatchesStoredJudged(engine.state, judged, f, 1 + hit.position, identity);
        return v;
    }

public:
    // Public so tests can check what the engine showed, such as grid flashes after a refusal.
    test::RecordingEngine engine;
    test::TempDir dir;

private:
    int count_ = 0;
};

// One accepted way of writing a molecule: stored is the reference art and drawn the answer art.
// molecule and notation only name the case.
struct Notation {
    const char* molecule;
    const char* notation;
    Art stored;
    Art drawn;
};

// "~" is a carbon drawn as a point, "‖" a double bond and "⫽"/"⑊" ring double bonds. So CH3-CH2-OH
// is matched against ~-~-OH below.
const Art kEthanol = {"~-~-OH"};
const Art kAceticAcid = {"  O", "  ‖", "~-~-OH"};
const Art kButan2ol = {"~-~-~-~", "  |", "  OH"};
const Art kNitrobenzene = {"   ~", "  / ⑊", " ~   ~", " ‖   |", " ~   ~-NO2", "  \\ ⫽", "   ~"};
const Art kButane = {"~-~-~-~"};
const Art kBromopropane = {"~-~-~", "  |", "  Br"};
const Art kEthylAcetate = {"  O", "  ‖", "~-~-O-~-~"};

// Every entry must read without refusal and be judged equal under chemical identity. The entries
// cover hydrogens drawn as atoms, condensed groups, group text reversed on the left, and nitro
// written either charge-separated or with two double bonds.
const std::vector<Notation> kNotations = {
    {"ethanol", "O-H bond", kEthanol, {"~-~-O-H"}},
    {"ethanol", "HO on the left", kEthanol, {"HO-~-~"}},
    {"ethanol", "fully displayed", kEthanol, {"  H H", "  | |", "H-C-C-O-H", "  | |", "  H H"}},
    {"ethanol", "condensed with bonds", kEthanol, {"CH3-CH2-OH"}},
    {"ethanol", "condensed in one row", kEthanol, {"CH3CH2OH"}},
    {"ethanol", "C2H5", kEthanol, {"C2H5-OH"}},
    {"acetic acid", "~-COOH", kAceticAcid, {"~-COOH"}},
    {"acetic acid", "CH3COOH", kAceticAcid, {"CH3COOH"}},
    {"acetic acid", "~(=O)-O-H", kAceticAcid, {"  O", "  ‖", "~-~-O-H"}},
    {"acetic acid", "HOOC on the left", kAceticAcid, {"HOOC-~"}},
    {"butan-2-ol", "HO left of the chain", kButan2ol, {"    ~", "    |", " HO-~-~-~"}},
    {"butan-2-ol", "OH above the chain", kButan2ol, {"  OH", "  |", "~-~-~-~"}},
    {"nitrobenzene", "O2N on the left", kNitrobenzene,
     {"      ~", "     / ⑊", "    ~   ~", "    ‖   |", "O2N-~   ~", "     \\ ⫽", "      ~"}},
    {"nitrobenzene", "N+(=O)O-", kNitrobenzene,
     {"   ~", "  / ⑊", " ~   ~ O", " ‖   | ‖", " ~   ~-N+", "  \\ ⫽  |", "   ~   O-"}},
    {"nitrobenzene", "N(=O)=O", kNitrobenzene,
     {"   ~", "  ⫽ \\", " ~   ~ O", " |   ‖ ‖", " ~   ~-N", "  ⑊ /  ‖", "   ~   O"}},
    {"butane", "condensed", kButane, {"CH3-CH2-CH2-CH3"}},
    {"2-bromopropane", "condensed", kBromopropane, {"CH3-CHBr-CH3"}},
    {"ethyl acetate", "condensed", kEthylAcetate, {"CH3-COO-CH2-CH3"}},
    {"ethyl acetate", "in one row", kEthylAcetate, {"CH3COOCH2CH3"}},
    {"ethylamine", "H2N on the left", {"~-~-NH2"}, {"H2N-~-~"}},
    {"ethylammonium", "NH3+", {"~-~-NH3+"}, {"    H", "    |", "~-~-N+-H", "    |", "    H"}},
    {"acetonitrile", "CN", {"~-C≡N"}, {"~-CN"}},
    {"ethanal", "CHO", {"~-~=O"}, {"~-CHO"}},
    {"ethyl methyl ether", "OCH3", {"~-~-O-~"}, {"~-~-OCH3"}},
    {"ethyl methyl ether", "CH3O on the left", {"~-~-O-~"}, {"CH3O-~-~"}},
    {"ethanesulfonic acid", "SO3H", {"    O", "    ‖", "~-~-S-OH", "    ‖", "    O"}, {"~-~-SO3H"}},
    {"1,1,1-trichloroethane", "CCl3", {"  Cl", "  |", "~-C-Cl", "  |", "  Cl"}, {"~-CCl3"}},
    {"1,1,1-trifluoroethane", "F3C on the left", {"~-CF3"}, {"F3C-~"}},
    {"acetate", "COO-", {"  O", "  ‖", "~-~-O-"}, {"~-COO-"}},
};

// Lets googletest print a parameter as "ethanol as O-H bond" rather than as raw bytes.
void PrintTo(const Notation& n, std::ostream* os) { *os << n.molecule << " as " << n.notation; }

class NotationTable : public ::testing::TestWithParam<Notation> {};

TEST_P(NotationTable, IsJudgedEqualToTheStoredStructure) {
    const Notation& n = GetParam();
    Judging j;
    Verdict v = j.judge(n.drawn, n.stored);
    EXPECT_FALSE(v.refused) << n.molecule << " as " << n.notation << ": " << (v.messages.empty() ? "" : v.messages[0]);
    EXPECT_TRUE(v.equal) << n.molecule << " as " << n.notation;
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The index prefix keeps names unique. For example, entry 0 becomes "0_ethanol_O_H_bond".
std::string notationName(const ::testing::TestParamInfo<Notation>& info) {
    std::string s = std::to_string(info.index) + "_" + info.param.molecule + "_" + info.param.notation;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Identity, NotationTable, ::testing::ValuesIn(kNotations), notationName);

struct NearMiss {
    const char* what;
    Art stored;
    Art drawn;
};

// Answers one step away from the stored structure: an isomer, a missing hydrogen, a charge, or a
// ring that is saturated instead of aromatic.
const std::vector<NearMiss> kNearMisses = {
    {"propan-1-ol is not propan-2-ol", {"~-~-~", "  |", "  OH"}, {"CH3-CH2-CH2-OH"}},
    {"dimethyl ether is not ethanol", kEthanol, {"CH3-O-CH3"}},
    {"ethanol in one row is not dimethyl ether", {"~-O-~"}, {"CH3CH2OH"}},
    {"isobutane is not butane", kButane, {"  ~", "  |", "~-~-~"}},
    {"but-1-ene is not but-2-ene", {"~-~=~-~"}, {"CH2=CH-CH2-CH3"}},
    {"a missing H", kEthanol, {"CH3-CH-OH"}},
    {"acetate is not acetic acid", kAceticAcid, {"~-COO-"}},
    {"ethylammonium is not ethylamine", {"~-~-NH2"}, {"~-~-NH3+"}},
    {"methyl propanoate is not ethyl acetate", kEthylAcetate, {"CH3-CH2-COO-CH3"}},
    {"methyl formate is not acetic acid", kAceticAcid, {"HCOO-~"}},
    {"a nitrite is not a nitro compound", kNitrobenzene,
     {"   ~", "  / ⑊", " ~   ~", " ‖   |", " ~   ~-O-N=O", "  \\ ⫽", "   ~"}},
    {"nitrocyclohexane is not nitrobenzene", kNitrobenzene,
     {"   ~", "  / \\", " ~   ~", " |   |", " ~   ~-NO2", "  \\ /", "   ~"}},
    {"2-bromobutane is not 2-bromopropane", kBromopropane, {"CH3-CHBr-CH2-CH3"}},
};

void PrintTo(const NearMiss& n, std::ostream* os) { *os << n.what; }

class NearMissTable : public ::testing::TestWithParam<NearMiss> {};

// Only equality is checked, so an answer that is refused also passes here.
TEST_P(NearMissTable, StaysDifferent) {
    const NearMiss& n = GetParam();
    Judging j;
    Verdict v = j.judge(n.drawn, n.stored);
    EXPECT_FALSE(v.equal) << n.what;
}

std::string nearMissName(const ::testing::TestParamInfo<NearMiss>& info) {
    std::string s = std::to_string(info.index) + "_" + info.param.what;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Identity, NearMissTable, ::testing::ValuesIn(kNearMisses), nearMissName);

// Rows typed letter by letter, dashes as typed characters rather than drawn
// bonds: same molecule or not.
struct TypedRow {
    const char* row;
    Art stored;
    bool equal;
};

// Dashes typed as characters must still act as bonds. A typed row is never refused, and equality
// follows each entry.
TEST(IdentityJudging, DashesTypedInARowAreBonds) {
    const TypedRow rows[] = {
        {"CH3-CH2-OH", kEthanol, true},
        {"CH3-CH2-CH2-CH3", kButane, true},
        {"CH3-CHBr-CH3", kBromopropane, true},
        {"CH3-COO-CH2-CH3", kEthylAcetate, true},
        {"CH3-O-CH3", kEthanol, false},
        {"CH3-CH2-CH2-OH", kButan2ol, false},
        // A charge stays a charge at the row's end.
        {"CH3-COO-", {"  O", "  ‖", "~-~-O-"}, true},
    };
    // A fresh Judging per row keeps engine messages and files apart.
    for (const TypedRow& t : rows) {
        Judging j;
        Verdict v = j.judgeTyped(t.row, t.stored);
        EXPECT_FALSE(v.refused) << t.row;
        EXPECT_EQ(v.equal, t.equal) << t.row;
    }
}

// Under Strict, the group OH matches the stored OH, but an O bonded to a separate H atom does not.
// Only the chemical mode treats them as the same molecule.
TEST(IdentityJudging, StrictJudgingKeepsTheEnginesComparisonAlone) {
    Judging j;
    EXPECT_TRUE(j.judge({"~-~-OH"}, kEthanol, Identity::Strict).equal);
    EXPECT_FALSE(j.judge({"~-~-O-H"}, kEthanol, Identity::Strict).equal);
}

TEST(IdentityJudging, AFormulaWithRightValencesIsNotRefused) {
    Judging j;
    const Art nitro = {"   ~", "  ⫽ \\", " ~   ~ O", " |   ‖ ‖", " ~   ~-N", "  ⑊ /  ‖", "   ~   O"};
    // The engine's table gives nitrogen three bonds and refuses N(=O)=O.
    Verdict strict = j.judge(nitro, kNitrobenzene, Identity::Strict);
    EXPECT_TRUE(strict.refused);
    EXPECT_EQ(strict.messages, std::vector<std::string>{"Incorrect valency"});
    // The default chemical mode reads the same drawing without a message and judges it equal.
    Verdict v = j.judge(nitro, kNitrobenzene);
    EXPECT_FALSE(v.refused);
    EXPECT_TRUE(v.messages.empty());
    EXPECT_TRUE(v.equal);
}

TEST(IdentityJudging, APentavalentCarbonGetsTheEnginesMessage) {
    Judging j;
    // The middle carbon has five bonds: up, left, right, down and the diagonal. That exceeds C 4
    // in the valency table.
    Verdict v = j.judge({"  ~", "  |", "~-~-~", "  |\\", "  ~ ~"}, kButane);
    EXPECT_TRUE(v.refused);
    EXPECT_EQ(v.messages, std::vector<std::string>{"Incorrect valency"});
    EXPECT_FALSE(j.engine.grid.flashes.empty());
}

// The oxygen is bonded to three carbons, above O 2 in the valency table.
TEST(IdentityJudging, ADivalentOxygenWrittenWithThreeBondsIsRefused) {
    Judging j;
    Verdict v = j.judge({"~-O-~", "  |", "  ~"}, kEthanol);
    EXPECT_TRUE(v.refused);
    EXPECT_EQ(v.messages, std::vector<std::string>{"Incorrect valency"});
}

// Each atom prints as its element, hydrogen count, charge sign, and "*" when opaque, and the atoms
// are sorted and joined by spaces. For example, ~-NO2 gives "C3 N0+ O0 O0-", nitro read as
// charge-separated. The unknown Xy gives "Xy0*".
TEST(Normaliser, CondensedRowsReadAsTheirAtoms) {
    struct Case {
        Art art;
        const char* formula; // heavy atoms with H counts and charges, sorted
    };
    const std::vector<Case> cases = {
        {{"CH3COOH"}, "C0 C3 O0 O1"},
        {{"~-NH3+"}, "C3 N3+"},
        {{"~-COO-"}, "C0 C3 O0 O0-"},
        {{"~-NO2"}, "C3 N0+ O0 O0-"},
        {{"HO-~"}, "C3 O1"},
        {{"C2H5-OH"}, "C2 C3 O1"},
        {{"~-Xy"}, "C3 Xy0*"},
    };
    test::RecordingEngine engine;
    for (const auto& c : cases) {
        std::vector<std::string> gridMessages;
        grid::GridModel model;
        authoring::PlaceDrawing(model, parse(c.art));
        storage::Picture p = model.BuildPicture(true, true);
        bool ok = false;
        // ok must be true for every case, the unknown symbol Xy included.
        structure::MolecularGraph m = structure::NormaliseEntries(engine.state, structure::EntriesOf(p), &ok);
        ASSERT_TRUE(ok);
        std::vector<std::string> atoms;
        for (const auto& a : m.atoms)
            atoms.push_back(a.element + std::to_string(a.hydrogens) + (a.charge > 0 ? "+" : a.charge < 0 ? "-" : "") +
                            (a.opaque ? "*" : ""));
        // Sorting makes the expected string independent of the order in which atoms appear in the
        // graph.
        std::sort(atoms.begin(), atoms.end());
        std::string got;
        for (const auto& a : atoms) got += (got.empty() ? "" : " ") + a;
        EXPECT_EQ(got, c.formula) << c.art[0];
    }
}

} // namespace
