// vexlon-cli packet: the records of a packet store or an outgoing packet file.
#include "cli/command.h"
#include "cli/json.h"
#include "results/client_table.h"
#include "results/packet_file.h"
#include "results/results_settings.h"
#include "results/results_tables.h"

#include <iostream>

namespace vexlon::cli {

using namespace vexlon::results;

namespace {

int cmdPacket(const Args& a) {
    const std::string& path = a.at(0, "FILE");
    auto cipher = PacketCipher::FromPassPhrase(a.value("--pass-phrase", kDefaultPassPhrase));
    ClientTable packet = MakeResultPacketTable();
    std::string plain;
    try {
        plain = ReadPacketFile(path, cipher);
        if (!plain.empty()) packet.LoadFromXml(plain);
    } catch (const PacketError& e) {
        std::cerr << path << ": cannot be read (damaged, or made with another pass phrase): " << e.what() << "\n";
        return kExitNegative;
    }
    const auto& fields = packet.Fields();
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("file", path).field("length", static_cast<long long>(plain.size()));
        j.key("records").beginArray();
        for (size_t r = 0; r < packet.RecordCount(); ++r) {
            j.beginObject();
            for (const FieldDef& f : fields) {
                j.key(f.name);
                const FieldValue& v = packet.Row(r)[packet.FieldIndex(f.name)];
                if (auto n = std::get_if<int32_t>(&v))
                    j.value(static_cast<long long>(*n));
                else if (auto s = std::get_if<std::string>(&v))
                    j.value(*s);
                else
                    j.null();
            }
            j.endObject();
        }
        j.endArray().endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    std::cout << path << ": " << packet.RecordCount() << " record(s), packet of " << plain.size() << " bytes\n";
    for (size_t r = 0; r < packet.RecordCount(); ++r) {
        const char* sep = "";
        for (const FieldDef& f : fields) {
            std::cout << sep << f.name << "=" << packet.Text(r, f.name);
            sep = " ";
        }
        std::cout << "\n";
    }
    return kExitOk;
}

} // namespace

std::vector<Command> ResultsCommands() {
    return {
        {"packet", "packet FILE [--pass-phrase TEXT] [--json]",
         "decrypt a packet store (guilib.dll) or an outgoing packet file (*.rep) and list its result records",
         {"--json"}, {"--pass-phrase"}, cmdPacket},
    };
}

} // namespace vexlon::cli
