/*
 * Checks ClientTable, a table of typed fields that saves to and loads from XML data packets, and
 * the result tables built on it. A small three-field table, with a text of width 5, an integer and
 * a read-only auto-increment key, serves most tests, and the add helper posts one record through
 * NewRecord, Set and Append. The tests fix the exact packet text, how posting converts, cuts and
 * nulls values, how foreign packets with change logs and other encodings are read, and that a
 * failed load leaves the table empty. The last tests cover the stored field order of the result
 * tables and their calculated texts.
 */
#include "results/client_table.h"
#include "results/results_tables.h"
#include "storage/codepage.h"

#include <gtest/gtest.h>

using namespace vexlon::results;

namespace {

// Every FieldDef has its name, type and width set, and only the AutoInc field is read-only, so
// writing a key by hand is refused.
ClientTable small() {
    auto field = [](const char* name, FieldType type, int width = 0) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.width = width;
        f.readOnly = type == FieldType::AutoInc;
        return f;
    };
    return ClientTable("t", {field("NAME", FieldType::String, 5), field("N", FieldType::Integer), field("ID", FieldType::AutoInc)});
}

// Values go through Set on a detached record and are converted only there; Append gives back the
// index of the new row.
size_t add(ClientTable& t, FieldValue name, FieldValue n) {
    Record r = t.NewRecord();
    t.Set(r, "NAME", std::move(name));
    t.Set(r, "N", std::move(n));
    return t.Append(std::move(r));
}

} // namespace

// The expected packet fixes attribute order and escaping; the record with a null NAME leaves out
// the NAME attribute, and AUTOINCVALUE 3 is the next key after keys 1 and 2.
TEST(ClientTable, WritesTheDataPacketDeterministically) {
    ClientTable t = small();
    add(t, std::string("a<\"&"), 7);
    add(t, FieldValue{}, -3);
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"5\"/>"
        "<FIELD attrname=\"N\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
        "</FIELDS><PARAMS AUTOINCVALUE=\"3\"/></METADATA><ROWDATA>"
        "<ROW NAME=\"a&lt;&quot;&amp;\" N=\"7\" ID=\"1\"/><ROW N=\"-3\" ID=\"2\"/>"
        "</ROWDATA></DATAPACKET>\n";
    EXPECT_EQ(t.SaveToXml(), expected);
    // Loading the saved packet into a fresh table and saving again must give the same bytes, so
    // nothing is lost or reordered in the round trip.
    ClientTable u = small();
    u.LoadFromXml(t.SaveToXml());
    EXPECT_EQ(u.SaveToXml(), t.SaveToXml());
}

TEST(ClientTable, PostingAssignsKeysCutsTextsAndKeepsNulls) {
    ClientTable t = small();
    // The width of 5 counts characters, not bytes: "Иванов-Петров" is kept as the five letters
    // "Ивано", and the text "42" is parsed into the integer field.
    add(t, std::string("Иванов-Петров"), std::string("42"));
    add(t, std::string(""), FieldValue{});
    // A control character is stored as '?', while a newline is kept.
    add(t, std::string("a\x01\n"), 0);
    EXPECT_EQ(t.Text(0, "NAME"), "Ивано");
    EXPECT_EQ(t.Text(2, "NAME"), "a?\n");
    EXPECT_EQ(t.Int(0, "N"), 42);
    EXPECT_EQ(t.Int(1, "ID"), 2);
    // An empty string is stored as null, and so is a missing integer, which makes Int return an
    // empty value.
    EXPECT_TRUE(IsNull(t.Value(1, "NAME")));
    EXPECT_FALSE(t.Int(1, "N"));
    // A text that is not a whole integer is refused with invalid_argument, as is any write to the
    // read-only key.
    EXPECT_THROW(add(t, std::string("x"), std::string("4x")), std::invalid_argument);
    EXPECT_THROW(t.SetValue(0, "ID", 9), std::invalid_argument);
    // Keys 1, 2 and 3 were issued; after row 0 is deleted the next record still gets 4, and the
    // row it lands in is index 2.
    t.Delete(0);
    add(t, std::string("z"), 1);
    EXPECT_EQ(t.Int(2, "ID"), 4); // keys are never reused
    ClientTable u = small();
    u.LoadFromXml(t.SaveToXml());
    EXPECT_EQ(u.RecordCount(), 3u);
    // The next key survives saving and loading: AUTOINCVALUE carries 5 even though the highest
    // stored key is 4.
    EXPECT_EQ(u.NextAutoInc(), 5);
    EXPECT_TRUE(IsNull(u.Value(0, "NAME")));
    EXPECT_EQ(u.Text(1, "NAME"), "a?\n");
}

// Packets as other programs write them: another attribute order, unknown
// attributes and fields, row states with a change log, other encodings.
TEST(ClientTable, ReadsForeignPackets) {
    struct Case {
        const char* what;
        std::string packet;
        // Each expected row is written as NAME:N:ID, with "-" for a null N.
        std::vector<std::string> rows; // NAME:N:ID
        int nextKey;
    } cases[] = {
        {"free attribute order, unknown attributes and fields",
         "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD fieldtype=\"i4\" attrname=\"ID\" SUBTYPE=\"Autoinc\" readonly=\"true\"/>"
         "<FIELD attrname=\"EXTRA\" fieldtype=\"r8\"/><FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"5\"/>"
         "<FIELD attrname=\"N\" fieldtype=\"i4\" required=\"true\"/></FIELDS>"
         "<PARAMS LCID=\"1033\" AUTOINCVALUE=\"10\"/></METADATA><ROWDATA>\n"
         "<ROW ID=\"4\" EXTRA=\"1.5\" N=\"2\" NAME=\"ab\"/>\n<ROW N=\"\" ID=\"5\"/></ROWDATA></DATAPACKET>",
         {"ab:2:4", ":-:5"}, 10},
        {"change log: an insert, an update of an original row, a delete",
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"5\"/><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/></FIELDS>"
         "<PARAMS CHANGE_LOG=\"3 1 8 4 2 2 5 0 4\" AUTOINCVALUE=\"4\"/></METADATA><ROWDATA>"
         "<ROW RowState=\"1\" NAME=\"old\" N=\"1\" ID=\"1\"/><ROW RowState=\"1\" NAME=\"gone\" N=\"2\" ID=\"2\"/>"
         "<ROW RowState=\"8\" NAME=\"new\"/><ROW RowState=\"2\" NAME=\"gone\" N=\"2\" ID=\"2\"/>"
         "<ROW RowState=\"4\" NAME=\"added\" N=\"3\" ID=\"3\"/></ROWDATA></DATAPACKET>",
         {"new:1:1", "added:3:3"}, 4},
        {"row states without a change log",
         "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW RowState=\"4\" NAME=\"x\" ID=\"1\"/>"
         "<ROW RowState=\"8\" N=\"9\"/><ROW RowState=\"2\" NAME=\"y\" ID=\"2\"/></ROWDATA></DATAPACKET>",
         {"x:9:1"}, 2},
        {"no encoding declaration, Windows-1251 bytes",
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><ROWDATA>"
         "<ROW NAME=\"\xCA\xE8\xEC\" ID=\"1\"/></ROWDATA></DATAPACKET>",
         {"Ким:-:1"}, 2},
        {"declared Windows-1251",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><DATAPACKET Version=\"2.0\"><ROWDATA>"
         "<ROW NAME=\"\xCA\xE8\xEC\" ID=\"1\"/></ROWDATA></DATAPACKET>",
         {"Ким:-:1"}, 2},
        {"no declaration, UTF-8",
         "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW NAME=\"Ким\" ID=\"7\"/></ROWDATA></DATAPACKET>", {"Ким:-:7"}, 8},
    };
    // Each case loads into a fresh small table, so fields and attributes of the packet that the
    // table lacks, such as EXTRA, are ignored.
    for (const auto& c : cases) {
        ClientTable t = small();
        ASSERT_NO_THROW(t.LoadFromXml(c.packet)) << c.what;
        std::vector<std::string> rows;
        for (size_t i = 0; i < t.RecordCount(); ++i) {
            // Int is tested first so a null N shows as "-" rather than through Text.
            std::string n = t.Int(i, "N") ? t.Text(i, "N") : "-";
            rows.push_back(t.Text(i, "NAME") + ":" + n + ":" + t.Text(i, "ID"));
        }
        EXPECT_EQ(rows, c.rows) << c.what;
        // The next key comes from AUTOINCVALUE when the packet gives one, as 10 in the first case,
        // even though the highest key is 5; without it, as in the later cases, it is one past the
        // highest key read, so ID 7 gives 8.
        EXPECT_EQ(t.NextAutoInc(), c.nextKey) << c.what;
    }
}

// Every damaged packet must throw PacketError and leave the table with no records and its key
// counter back at 1, even though a record was posted before the load.
TEST(ClientTable, DamagedPacketsFailAndLeaveTheTableEmpty) {
    // The last two packets are well formed but hold an N that is not a number or does not fit a
    // 32-bit integer.
    const char* damaged[] = {
        "",
        "not xml at all",
        "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW ID=\"1\"/>",     // cut short
        "<OTHER/>",                                                  // not a data packet
        "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW N=\"seven\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW N=\"99999999999\"/></ROWDATA></DATAPACKET>",
    };
    for (const char* packet : damaged) {
        ClientTable t = small();
        add(t, std::string("keep"), 1);
        EXPECT_THROW(t.LoadFromXml(packet), PacketError) << packet;
        EXPECT_EQ(t.RecordCount(), 0u) << packet;
        EXPECT_EQ(t.NextAutoInc(), 1) << packet;
    }
}

// The expected strings fix the stored field order of each table, which is neither alphabetical nor
// the same in the results and recycle-bin tables.
TEST(ResultsTables, StoredFieldOrderAndLabels) {
    auto names = [](const ClientTable& t) {
        std::string s;
        for (const auto& f : t.Fields()) s += f.name + " ";
        return s;
    };
    EXPECT_EQ(names(MakeStudentsTable()), "EMAIL FIRSTNAME GRADE LASTNAME STUDENTID USERNAME ID ");
    EXPECT_EQ(names(MakeTasksTable()), "TASKCLASS TASKDESCR TASKFILE TASKID ");
    EXPECT_EQ(names(MakeResultsTable()), "FAILCOUNT MARK PASSCOUNT TIMESPENT TASKID ID RESULTID DATESTART SECSTART ");
    EXPECT_EQ(names(MakeDeletedTable()), "DATESTART SECSTART FAILCOUNT MARK PASSCOUNT TIMESPENT TASKID ID RESULTID ");
    EXPECT_EQ(names(MakeResultPacketTable()),
              "DATESTART SECSTART FAILCOUNT MARK PACKETID PASSCOUNT TASKFILE TASKID TIMESPENT USERNAME ");
    // The label keeps its trailing space, and RESULTID is stored but hidden.
    EXPECT_EQ(MakeResultsTable().Field("PASSCOUNT").displayLabel, "Correct ");
    EXPECT_EQ(MakeStudentsTable().Field("USERNAME").displayWidth, 19);
    EXPECT_FALSE(MakeResultsTable().Field("RESULTID").visible);
    EXPECT_EQ(MakeResultPacketTable().Field("PACKETID").type, FieldType::AutoInc);
}

TEST(ResultsTables, CalculatedTextsAndRecycleBin) {
    ClientTable results = MakeResultsTable();
    Record r = results.NewRecord();
    // DATESTART 38412 is a day count and SECSTART 37230 is seconds after midnight: 10·3600 + 20·60
    // + 30 = 37230, so the start reads 10:20:30.
    for (auto [field, value] : {std::pair{"MARK", 950}, {"PASSCOUNT", 3}, {"FAILCOUNT", 1}, {"TIMESPENT", 61},
                                {"TASKID", 2}, {"ID", 5}, {"DATESTART", 38412}, {"SECSTART", 37230}})
        results.Set(r, field, value);
    results.Append(r);
    // A blank second record gives a row with a null start day, checked below.
    results.Append(results.NewRecord());

    // Only the time and the year digits are checked, since the date part may be written in a local
    // format with a short or long year.
    std::string when = DateTimeStartText(results, 0);
    EXPECT_NE(when.find("10:20:30"), std::string::npos) << when;
    EXPECT_NE(when.find("05"), std::string::npos) << when; // the year 2005, short or long
    EXPECT_EQ(DateTimeStartText(results, 1), "");           // no start day
    EXPECT_EQ(DateTimeStartText(results, 2), "");           // past the last record

    ClientTable students = MakeStudentsTable();
    Record s = students.NewRecord();
    students.Set(s, "FIRSTNAME", std::string("Kim"));
    students.Set(s, "LASTNAME", std::string("Lee"));
    students.Append(s);
    EXPECT_EQ(StudentNameText(students, 0), "Kim Lee");

    // CopyToRecycleBin copies the listed fields of one result row into the deleted table and gives
    // the new row its own RESULTID.
    ClientTable deleted = MakeDeletedTable();
    size_t row = CopyToRecycleBin(results, 0, deleted);
    for (const char* field : {"MARK", "PASSCOUNT", "FAILCOUNT", "TIMESPENT", "TASKID", "ID", "DATESTART", "SECSTART"})
        EXPECT_EQ(deleted.Int(row, field), results.Int(0, field)) << field;
    EXPECT_TRUE(deleted.Int(row, "RESULTID"));
}
