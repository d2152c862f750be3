// Saves and enlargements replace the task file whole: a failure at any point
// leaves the old bytes, and the bytes written are those the engine's block
// writes give.
#include "authoring/object_save.h"

#include "app/addin.h"
#include "authoring/builder.h"
#include "authoring/problem_source.h"
#include "grid/grid_model.h"
#include "dialog/graph_drawing.h"
#include "storage/catalog_listing.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/picture.h"
#include "storage/safe_file.h"
#include "storage/task_enlarge.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "storage/save_fixtures.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexlon;
using namespace vexlon::storage;
using authoring::SaveObject;
using authoring::SaveText;
using test::LinesOfBlocks;
using test::Methanol;
using test::Row;
using test::TempDir;

namespace {

// Status text the sink receives after a successful save; the failure tests check that it never
// arrives when a save throws or is refused.
constexpr const char* kWritten = "Object written succesfully";

std::vector<uint8_t> bytesOf(const std::filesystem::path& p) { return ReadWholeFile(p); }

// Lists only the file names directly in the folder, not in subfolders; comparing the set before
// and after a save shows whether a temporary or second copy was left next to the task file.
std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Installs a pointer to its own member for as long as it lives, and removes it again on
// destruction, so a fault or a write count applies only to the calls made inside its scope; the
// counters `writes` and `replaced` are read back from `faults` after the save.
struct Faults {
    WriteFaults faults;
    explicit Faults(WriteFaults f) : faults(f) { SetWriteFaults(&faults); }
    ~Faults() { SetWriteFaults(nullptr); }
};


// Members are initialised in declaration order: `dir` must come before `state` and `task`, which
// are built from its path.
struct Saving {
    TempDir dir;
    RecordingSink sink;
    EngineState state{dir.path(), &sink};
    std::filesystem::path task = dir / "T.str";

    // Each fixture starts from a system library in its own folder and a freshly made empty task
    // file.
    Saving() {
        test::WriteSystemLibrary(dir.path());
        NewTaskFile(task);
    }
    // A graph naming S1 as a structure and P1 as a picture.
    void graph() {
        // The drawing has five vertices, two arrows and two attachments, saved under "+++" as the
        // graph; the vertices given "S1" and "P1" supply the names the later saves use.
        test::GraphDrawing g;
        auto u = g.vertex("У");
        auto q = g.vertex("?");
        auto p = g.vertex("П");
        auto s = g.vertex("С", "S1");
        auto k = g.vertex("К", "P1");
        g.arrow(u, q);
        g.attach(q, k);
        g.arrow(q, p);
        g.attach(p, s);
        // ASSERT_TRUE in a void method only returns from graph(), so a failed graph save is
        // reported but the caller still continues.
        ASSERT_TRUE(SaveObject(state, task, "+++", g.items));
    }
};

struct SavePath {
    const char* what;
    std::function<void(Saving&)> prepare;
    std::function<bool(Saving&)> save;
};

// Built once on first use; each entry's prepare sets up the file a save needs, and its save is run
// once cleanly to count writes and then again under every fault.
const std::vector<SavePath>& savePaths() {
    static const std::vector<SavePath> paths = {
        {"graph in its own block", [](Saving&) {}, [](Saving& s) { return SaveObject(s.state, s.task, "+++", Row("AB", 2, 2)); }},
        {"first text: the template grows", [](Saving&) {},
         [](Saving& s) { return SaveText(s.state, s.task, "1", {"Hello"}); }},
        {"structure with its key", [](Saving& s) { s.graph(); },
         [](Saving& s) { return SaveObject(s.state, s.task, "S1", Methanol()); }},
        {"larger picture replacing one", [](Saving& s) { SaveObject(s.state, s.task, "P1", Row("AB", 2, 2)); },
         [](Saving& s) { return SaveObject(s.state, s.task, "P1", Row(std::string(40, 'C'), 2, 2)); }},
        {"text replacing a text", [](Saving& s) { SaveText(s.state, s.task, "T", LinesOfBlocks(30)); },
         [](Saving& s) { return SaveText(s.state, s.task, "T", {"new"}); }},
        {"enlargement alone", [](Saving& s) { SaveText(s.state, s.task, "T", LinesOfBlocks(30)); },
         [](Saving& s) { return EnlargeTaskFile(s.state, s.task); }},
    };
    return paths;
}

// One failure of a save path; the file must stay as it was.
void expectOldFileKept(const SavePath& path, WriteFaults faults, const std::string& label) {
    // The trace names the save path and the fault, so a failure among the many runs below points
    // to one case.
    SCOPED_TRACE(std::string(path.what) + ", " + label);
    // A fresh folder and task file for every fault, so no earlier failed run can change what "old"
    // means.
    Saving s;
    path.prepare(s);
    const auto old = bytesOf(s.task);
    const auto files = namesIn(s.dir.path());
    // Messages from prepare are cleared so that any kWritten found afterwards can only come from
    // the faulted save.
    s.sink.messages.clear();
    {
        // The fault is active only inside this block; the destructor removes it before the file is
        // read back below.
        Faults on(faults);
        try {
            path.save(s);
            ADD_FAILURE() << "the save did not fail";
        } catch (const EngineIoError& e) {
            // Each injected fault, whether a write, a flush or a rename, must reach the caller as
            // an EngineIoError with ENOSPC and a message naming a full disk.
            EXPECT_EQ(e.systemCode(), ENOSPC);
            EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(bytesOf(s.task), old);
    EXPECT_EQ(namesIn(s.dir.path()), files) << "a temporary or second copy was left behind";
    EXPECT_FALSE(s.sink.contains(kWritten));
}

} // namespace

TEST(FailedSave, EveryFailureOfEverySavePathLeavesTheOldFileByteForByte) {
    // For each path a clean run first counts N write calls, then the save is repeated N times
    // failing write 1, 2, … N in turn, and once each with a failing flush and a failing rename.
    for (const SavePath& path : savePaths()) {
        // How many write calls the save makes, and that it does change the file.
        int writes = 0;
        {
            Saving s;
            path.prepare(s);
            const auto old = bytesOf(s.task);
            // An empty WriteFaults injects nothing and only counts.
            Faults counting({});
            s.sink.messages.clear();
            ASSERT_TRUE(path.save(s)) << path.what;
            writes = counting.faults.writes;
            EXPECT_NE(bytesOf(s.task), old) << path.what;
            // Exactly one replacement per save is required: the file is swapped whole once rather
            // than rewritten piece by piece.
            EXPECT_EQ(counting.faults.replaced, 1) << path.what << ": one save, one replacement";
        }
        ASSERT_GT(writes, 0);
        for (int n = 1; n <= writes; ++n) expectOldFileKept(path, {.failWrite = n}, "write " + std::to_string(n));
        expectOldFileKept(path, {.failSync = true}, "flush");
        expectOldFileKept(path, {.failRename = true}, "rename");
    }
}

TEST(FailedSave, TheStatusOfASuccessfulSaveStillArrives) {
    Saving s;
    ASSERT_TRUE(SaveText(s.state, s.task, "1", {"a"}));
    EXPECT_TRUE(s.sink.contains(kWritten));
}

namespace {

// The engine's block writes straight into the file, as a save did before
// files were replaced whole: the reference for the bytes.
bool inPlaceEnlarge(EngineState& st, const std::filesystem::path& task) {
    // The old file is copied aside first because the task file is removed before the new one is
    // created, and its sections are then read from the copy.
    std::filesystem::path old = task;
    old += ".old";
    std::filesystem::copy_file(task, old, std::filesystem::copy_options::overwrite_existing);
    BlockFile o;
    o.open(old, BlockFile::Mode::ReadOnly);
    const Block header = o.readBlockAt(0);
    const TaskBases ob = SectionBases(header);
    const Block sb = o.readBlockAt(ob.s), tb = o.readBlockAt(ob.t);
    std::filesystem::remove(task);
    BlockFile f;
    f.open(task, BlockFile::Mode::Create);
    // The new layout takes the S and T catalog values pairB(1) and pairB(2) from the old file,
    // raised through add16 by 40 and by 1.
    LayOutBlockFile(f, add16(sb.pairB(1), 40), add16(sb.pairB(2), 1), add16(tb.pairB(1), 40), add16(tb.pairB(2), 1), 2, 1);
    Block nh = f.readBlockAt(0);
    // Header word 10 is carried over from the old header; the rest of the new header comes from
    // the layout.
    nh.setWord(10, header.word(10));
    f.writeBlockAt(0, nh);
    const TaskBases nb = SectionBases(nh);
    // The second copy runs only if the first succeeded.
    return CopySection(st, o, ob.s, f, nb.s) && CopySection(st, o, ob.t, f, nb.t);
}

template <typename Attempt>
bool inPlaceWithRetry(EngineState& st, const std::filesystem::path& task, Attempt attempt) {
    // At most one enlargement per step: if the attempt still fails after growing the file, the
    // step reports false.
    if (attempt()) return true;
    if (!inPlaceEnlarge(st, task)) return false;
    return attempt();
}

bool inPlaceText(EngineState& st, const std::filesystem::path& task, const std::string& name, const TextLines& lines) {
    // The file is opened inside the attempt, so the retry opens the task file recreated by
    // inPlaceEnlarge.
    return inPlaceWithRetry(st, task, [&] {
        BlockFile f;
        f.open(task);
        return WriteTextLines(st, f, SectionBases(f.readBlockAt(0)).t, name, lines);
    });
}

// Pictures only: names no Structure vertex uses.
bool inPlacePicture(EngineState& st, const std::filesystem::path& task, const std::string& name, const storage::Picture& p) {
    return inPlaceWithRetry(st, task, [&] {
        BlockFile f;
        f.open(task);
        // Adds a record in section 1 with the name's code and enough blocks for the picture; if it
        // cannot be added, the attempt returns false so that inPlaceWithRetry enlarges the file
        // and tries once more.
        AddResult r = AddRecord(st, f, 1, NameFromString(name).code, PictureBlocks(p.size()));
        if (!r.ok) return false;
        int16_t record = r.firstBlock;
        WritePicture(p, f, record);
        return true;
    });
}

} // namespace

TEST(SafeSave, TheBytesAreThoseOfTheEngineWritingInPlace) {
    // `whole` saves through the engine's whole-file replacement, while `inPlace` builds the
    // reference file in a separate folder with the block writes above; both start from
    // NewTaskFile.
    Saving whole;
    TempDir other;
    RecordingSink sink;
    EngineState inPlace(other.path(), &sink);
    const auto reference = other / "T.str";
    NewTaskFile(reference);

    struct Step {
        std::string what;
        std::function<bool()> whole, inPlace;
    };
    // The lambdas copy name, lines and picture but hold the two states by reference, so each Step
    // stays valid after the helper returns.
    auto text = [&](const std::string& name, const TextLines& lines) {
        return Step{"text " + name, [&whole, name, lines] { return SaveText(whole.state, whole.task, name, lines); },
                    [&inPlace, &reference, name, lines] { return inPlaceText(inPlace, reference, name, lines); }};
    };
    auto picture = [&](const std::string& name, const storage::Picture& p) {
        return Step{"picture " + name, [&whole, name, p] { return SaveObject(whole.state, whole.task, name, p); },
                    [&inPlace, &reference, name, p] { return inPlacePicture(inPlace, reference, name, p); }};
    };
    std::vector<Step> steps = {
        text("1", {"Hello"}),                     // the template grows
        picture("P", Row("ABC", 4, 4)),
        text("1", LinesOfBlocks(3)),              // replaced by a longer one: a gap stays
        picture("+++", Row(std::string(20, 'G'), 1, 1)), // the graph moves to the end
        text("BIG", LinesOfBlocks(41)),           // grows and still does not fit
        picture("Q", Row(std::string(40, 'Q'), 1, 2)),
        text("1", LinesOfBlocks(3)),              // the gap of the same length is reused
    };
    // Fifty more one-line texts are added.
    for (int i = 0; i < 50; ++i) steps.push_back(text("N" + std::to_string(i), {"line"})); // the catalog fills and grows
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Both sides are run before comparing, and they must agree on success as well as on every
        // byte.
        const bool a = step.whole(), b = step.inPlace();
        EXPECT_EQ(a, b);
        // ASSERT stops at the first step where the bytes differ, so later steps are never compared
        // on top of a divergent file.
        ASSERT_EQ(bytesOf(whole.task), bytesOf(reference));
    }
    EXPECT_GT(std::filesystem::file_size(whole.task), 168u * 64) << "the file grew three times";
}

namespace {

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
};

// Stores v as a little-endian 16-bit word; for example -32500 is 0x810C as 16 bits, so it stores
// 0x0C and then 0x81, and 1000 stores 0xE8 and then 0x03.
void setWord(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

} // namespace

TEST(SafeSave, NothingIsWrittenIntoAFileThatFailsTheCheck) {
    const std::vector<Damage> damages = {
        {"S catalog of 0 blocks", [](auto& b) { setWord(b, 64 + 6, 0); }},
        {"no task file mark", [](auto& b) { setWord(b, 0, 0); }},
        {"cut after block 3", [](auto& b) { b.resize(3 * 64); }},
        {"not a whole number of blocks", [](auto& b) { b.resize(b.size() + 10); }},
        {"first free block beyond the section", [](auto& b) { setWord(b, 64 + 4 * 3 + 2, 1000); }},
        {"unknown catalog key", [](auto& b) { setWord(b, 3 * 64 + 8, -32500); }},
    };
    const std::vector<std::pair<const char*, std::function<bool(Saving&)>>> saves = {
        {"put-text", [](Saving& s) { return SaveText(s.state, s.task, "1", {"x"}); }},
        {"put +++", [](Saving& s) { return SaveObject(s.state, s.task, "+++", Row("A", 1, 1)); }},
        {"enlarge", [](Saving& s) { return EnlargeTaskFile(s.state, s.task); }},
    };
    // Every damage is combined with every save, each time on a fresh file whose bytes have been
    // patched and written back.
    for (const auto& d : damages)
        for (const auto& [name, save] : saves) {
            SCOPED_TRACE(std::string(d.what) + ", " + name);
            Saving s;
            auto bytes = bytesOf(s.task);
            d.apply(bytes);
            WriteWholeFile(s.task, bytes);
            s.sink.messages.clear();
            EXPECT_THROW(save(s), DamagedFileError);
            // The damaged bytes themselves must survive: a save that fails the check writes
            // nothing, not even a repair.
            EXPECT_EQ(bytesOf(s.task), bytes);
            EXPECT_FALSE(s.sink.contains(kWritten));
        }
}

TEST(SafeSave, AnEnlargementKeepsModeAndOwnerAndWritesThroughALink) {
    Saving s;
    std::filesystem::create_directories(s.dir / "real");
    const auto target = s.dir / "real" / "T.str";
    const auto link = s.dir / "link.str";
    NewTaskFile(target);
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // Only root can give a file to another owner, so the owner and group are set and checked only
    // then.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    }

    ASSERT_TRUE(SaveText(s.state, link, "1", {"through the link"})); // grows the file
    // The save must write through the link to its target and keep the link, rather than replacing
    // the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(*ReadNamedText(target, "1"), TextLines{"through the link"});
    EXPECT_GT(std::filesystem::file_size(target), 8u * 64);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    // Nothing but the task file may remain in the target's folder after the replacement.
    EXPECT_EQ(namesIn(s.dir / "real"), std::set<std::string>{"T.str"});
}

TEST(RecordNames, NamesThatWouldWriteAnotherRecordOrAMarkerAreRefusedWithTheReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&", "reserved"},
        {"1 X", "blank"},
        {"ABCD", "at most three"},
        {"abc", "'a' is not allowed"},
        {"", "empty"},
        {"A.B", "'.' is not allowed"},
        {"+++", ""},
        {"ABC", ""},
        {"1", ""},
        {"$SS", ""},
        {"A&", ""},
        {"ABC ", ""},
    };
    // Cases with an empty reason must be accepted with an empty message; for the others, the
    // message must contain the reason.
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE("'" + name + "'");
        const std::string problem = RecordNameProblem(name);
        if (why.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(why), std::string::npos) << problem;
        }
    }
    // A refused name changes nothing, whichever save it goes to.
    Saving s;
    ASSERT_TRUE(SaveText(s.state, s.task, "1", {"one"}));
    ASSERT_TRUE(SaveText(s.state, s.task, "ABC", {"abc"}));
    const auto before = bytesOf(s.task);
    // The refused names are turned down by both SaveText and SaveObject with false rather than an
    // exception, and the task file keeps the bytes it had after the two good saves.
    for (const std::string name : {"&", "1 X", "ABCD"}) {
        EXPECT_FALSE(SaveText(s.state, s.task, name, {"other"}));
        EXPECT_FALSE(SaveObject(s.state, s.task, name, Row("X", 1, 1)));
    }
    EXPECT_EQ(bytesOf(s.task), before);
}

TEST(SafeSave, ATextHoldingAZeroByteIsRefused) {
    Saving s;
    const auto before = bytesOf(s.task);
    // The second line holds a zero byte in the middle, spelled with an explicit length of 3 so the
    // string is not cut at it.
    EXPECT_FALSE(SaveText(s.state, s.task, "1", {"before", std::string("a\0b", 3)}));
    EXPECT_EQ(bytesOf(s.task), before);
}

// Every open and save of a FIFO must fail with an exception straight away rather than wait, and
// afterwards the FIFO must still be a FIFO and not have been replaced by a regular file.
TEST(ReadOnlyFiles, AFifoNamedLikeATaskFileIsRefusedAtOnce) {
    Saving s;
    const auto fifo = s.dir / "F.str";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(FileExists(fifo));
    EXPECT_FALSE(CheckTaskFile(s.state, fifo));
    BlockFile f;
    EXPECT_THROW(f.open(fifo, BlockFile::Mode::ReadOnly), EngineIoError);
    EXPECT_THROW(f.open(fifo), EngineIoError);
    EXPECT_THROW(SaveText(s.state, fifo, "1", {"x"}), EngineIoError);
    EXPECT_THROW(WriteWholeFile(fifo, std::string("x")), EngineIoError);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(ReadOnlyFiles, ExistsMeansARegularFileThatCanBeRead) {
    Saving s;
    // With mode 0444 the task file can only be read, yet it still counts as existing and still
    // passes CheckTaskFile; a folder and a missing path do not count as existing.
    ASSERT_EQ(::chmod(s.task.c_str(), 0444), 0);
    EXPECT_TRUE(FileExists(s.task));
    EXPECT_TRUE(CheckTaskFile(s.state, s.task));
    EXPECT_FALSE(FileExists(s.dir.path()));
    EXPECT_FALSE(FileExists(s.dir / "missing.str"));
}

TEST(SafeSave, AnEnlargementThatWouldLoseARecordIsRefused) {
    // Two catalog entries under one name: copying the second would replace
    // the first, so the larger file would lack a record of the old one.
    Saving s;
    ASSERT_TRUE(SaveText(s.state, s.task, "A", {"first"}));
    ASSERT_TRUE(SaveText(s.state, s.task, "B", {"second"}));
    auto bytes = bytesOf(s.task);
    // A Block is built from the first kBlockSize bytes so that the section bases can be read from
    // the raw bytes without opening the file.
    const size_t tBase = SectionBases([&] {
        Block h;
        std::copy_n(bytes.begin(), kBlockSize, h.bytes.begin());
        return h;
    }()).t;
    const int16_t a = NameFromString("A").code, b = NameFromString("B").code;
    bool patched = false;
    // Each 4-byte step in the T catalog block is read as a signed little-endian word, and any word
    // equal to B's code is rewritten to A's, so two entries end up under name A.
    for (size_t at = tBase * kBlockSize; at < (tBase + 1) * kBlockSize; at += 4)
        if (static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)) == b) {
            setWord(bytes, at, a);
            patched = true;
        }
    ASSERT_TRUE(patched);
    WriteWholeFile(s.task, bytes);
    try {
        SaveText(s.state, s.task, "BIG", LinesOfBlocks(40)); // needs the file to grow
        ADD_FAILURE() << "the enlargement went through";
    } catch (const DamagedFileError& e) {
        EXPECT_NE(std::string(e.what()).find("would lose record A"), std::string::npos) << e.what();
    }
    // The refused enlargement must leave the patched bytes as they were.
    EXPECT_EQ(bytesOf(s.task), bytes);
}

TEST(FailedSave, AddinAnswerAndNewTaskFilesKeepTheirOldContent) {
    TempDir dir;
    const auto addin = dir / "T.sta";
    const auto answer = dir / "A.stu";
    const auto task = dir / "N.str";
    app::TAddinAccessor masks;
    auto block = std::make_unique<app::TStructureMaskBlock>();
    block->OwnedBy = "S1";
    block->Mask = {1, 2, 3};
    masks.Add(std::move(block));
    grid::GridModel model;
    model.SetSymbol(3, 3, 'C');
    ASSERT_TRUE(masks.Save(addin));
    model.WriteAnswerFile(answer, false, true);
    WriteWholeFile(task, std::string("an older file"));
    const auto oldAddin = bytesOf(addin), oldAnswer = bytesOf(answer), oldTask = bytesOf(task);

    model.SetSymbol(5, 5, 'N');
    static_cast<app::TStructureMaskBlock*>(masks.Get(0))->OwnedBy = "S2";
    // For each fault, the add-in, the answer file and a new task file are each saved under their
    // own Faults scope; the last scope lasts until the end of the iteration.
    for (WriteFaults faults : {WriteFaults{.failWrite = 1}, WriteFaults{.failSync = true}, WriteFaults{.failRename = true}}) {
        {
            Faults on(faults);
            EXPECT_FALSE(masks.Save(addin));
        }
        {
            Faults on(faults);
            EXPECT_THROW(model.WriteAnswerFile(answer, false, true), EngineIoError);
        }
        Faults on(faults);
        EXPECT_THROW(NewTaskFile(task), EngineIoError);
    }
    EXPECT_EQ(bytesOf(addin), oldAddin);
    EXPECT_EQ(bytesOf(answer), oldAnswer);
    EXPECT_EQ(bytesOf(task), oldTask);
    // Only the three original files remain, with no temporary copies.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"T.sta", "A.stu", "N.str"}));
}

TEST(FailedSave, AFailedBuildLeavesTheOldProblemAndItsAddinFile) {
    const auto source = [] {
        std::ifstream in(std::filesystem::path(VEXLON_DATA_DIR) / "problems" / "glycine-zwitterion.vxp");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<authoring::SourceError> errors;
        return authoring::ParseProblemSource(text.str(), errors);
    }();
    TempDir dir;
    EngineState state(dir.path());
    state.SystemLibraryPath = std::filesystem::path(VEXLON_RUNTIME_DIR) / "SYSTEM.BIB";
    const auto out = dir / "G.str", addin = dir / "G.sta";
    WriteWholeFile(out, std::string("the old problem"));
    WriteWholeFile(addin, std::string("its old masks"));
    int writes = 0;
    {
        // The clean build writes into another folder, so it counts writes without touching `out`.
        Faults counting({});
        std::vector<authoring::SourceError> errors;
        TempDir other;
        ASSERT_TRUE(authoring::BuildProblem(state, source, other / "G.str", errors));
        writes = counting.faults.writes;
    }
    ASSERT_GT(writes, 2);
    // About twelve of the write positions are sampled: for example, with 30 writes the step is 30
    // / 12 = 2, so writes 1, 3, … 29 are failed in turn.
    for (int n = 1; n <= writes; n += std::max(1, writes / 12)) {
        SCOPED_TRACE("write " + std::to_string(n));
        Faults on({.failWrite = n});
        std::vector<authoring::SourceError> errors;
        EXPECT_FALSE(authoring::BuildProblem(state, source, out, errors));
        EXPECT_FALSE(errors.empty());
        EXPECT_EQ(bytesOf(out), std::vector<uint8_t>({'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'p', 'r', 'o', 'b', 'l', 'e', 'm'}));
        EXPECT_EQ(bytesOf(addin), std::vector<uint8_t>({'i', 't', 's', ' ', 'o', 'l', 'd', ' ', 'm', 'a', 's', 'k', 's'}));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"G.str", "G.sta"}));
    }
}
