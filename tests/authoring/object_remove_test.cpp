/*
 * Tests removing a named record from one section of a task file. A record of the same name in the
 * other section stays, a second removal of it fails, and the file still passes its check. Removal
 * is refused for the dialog graph record +++, for a name with a space in it and for a name that is
 * not there.
 */
#include "authoring/object_remove.h"
#include "authoring/object_save.h"

#include "storage/task_file.h"
#include "structure/library_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

using namespace vexlon;
using namespace vexlon::storage;
using authoring::RecordSection;
using test::TempDir;

namespace {

struct NewTask {
    TempDir dir;
    RecordingSink sink;
    EngineState state{dir.path(), &sink};
    std::filesystem::path task = dir / "T.str";
    // The system library is written before the task file is created.
    NewTask() {
        test::WriteSystemLibrary(dir.path());
        NewTaskFile(task);
    }
};

} // namespace

TEST(RemoveObject, TakesARecordOutOfItsSection) {
    NewTask t;
    ASSERT_TRUE(authoring::SaveObject(t.state, t.task, "A", Picture{}));
    ASSERT_TRUE(authoring::SaveText(t.state, t.task, "A", {"text"}));
    ASSERT_TRUE(authoring::SaveObject(t.state, t.task, "B", Picture{}));

    // Only A's record in the S section goes; the T record of the same name stays.
    EXPECT_TRUE(authoring::RemoveObject(t.task, RecordSection::S, "A"));
    EXPECT_FALSE(HasName(t.task, Section::S, "A"));
    EXPECT_TRUE(HasName(t.task, Section::T, "A"));
    EXPECT_TRUE(HasName(t.task, Section::S, "B"));
    // Removing an absent record returns false.
    EXPECT_FALSE(authoring::RemoveObject(t.task, RecordSection::S, "A"));

    EXPECT_TRUE(authoring::RemoveObject(t.task, RecordSection::T, "A"));
    EXPECT_FALSE(HasName(t.task, Section::T, "A"));
    EXPECT_TRUE(CheckTaskFile(t.state, t.task));
    // The space of a removed record is used again.
    EXPECT_TRUE(authoring::SaveObject(t.state, t.task, "C", Picture{}));
    EXPECT_TRUE(HasName(t.task, Section::S, "C"));
}

TEST(RemoveObject, KeepsTheDialogGraphAndRefusesBadNames) {
    NewTask t;
    // +++ is the dialog graph's name. Removing it is refused, and the record stays.
    EXPECT_FALSE(authoring::RemoveObject(t.task, RecordSection::S, "+++"));
    EXPECT_TRUE(HasName(t.task, Section::S, "+++"));
    EXPECT_FALSE(authoring::RemoveObject(t.task, RecordSection::S, "A B"));
    EXPECT_FALSE(authoring::RemoveObject(t.task, RecordSection::S, "ZZ"));
}
