/*
 * Turns the body lines of a film block into key pairs, and writes a finished film record into a
 * block file. ParseFilmBlock reads each line as a pause followed by either a quoted run of typed
 * characters or a key name with an optional repeat. It appends the pairs that media::KeyPairs
 * gives for each step, and files each problem under the body line it came from. FilmRecordBlocks
 * rounds a byte count up to whole blocks. WriteFilmRecord reserves that many blocks through
 * AddRecord and then copies the record into them block by block.
 */
#include "authoring/film_source.h"

#include "authoring/problem_source.h"

#include "storage/errors.h"
#include "storage/task_file.h"

#include <sstream>

namespace vexlon::authoring {

namespace {

// The characters of a quoted run, each a UTF-8 sequence.
std::vector<std::string> characters(const std::string& s) {
    // The length of each piece comes from its lead byte alone: 0xF0 and up take 4 bytes, 0xE0 and
    // up take 3, 0xC0 and up take 2, and anything else takes 1. For example, 0xD0 0xB0 gives one
    // two-byte piece.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        // substr takes at most what remains, so a sequence cut short at the end of the string
        // becomes a shorter last piece.
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

SourceFilm ParseFilmBlock(const std::string& name, int headerLine, const std::vector<std::string>& body,
                          std::vector<SourceError>& errors) {
    SourceFilm film{name, headerLine, {}};
    for (size_t k = 0; k < body.size(); ++k) {
        const int line = headerLine + 1 + static_cast<int>(k);
        std::istringstream in(body[k]);
        std::string pauseWord;
        if (!(in >> pauseWord)) continue;
        int pause = -1;
        try {
            size_t used = 0;
            // The used count rejects words with trailing characters: "5x" parses 1 of 2
            // characters, so pause becomes -1 and the step is reported as an error.
            pause = std::stoi(pauseWord, &used);
            if (used != pauseWord.size()) pause = -1;
        } catch (const std::exception&) {
            pause = -1;
        }
        if (pause < 0 || pause > 255) {
            errors.push_back({line, "a film step starts with its pause, 0 to 255"});
            continue;
        }
        std::string rest;
        std::getline(in, rest);
        const size_t from = rest.find_first_not_of(' ');
        rest = from == std::string::npos ? "" : rest.substr(from);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
        const auto p = static_cast<uint8_t>(pause);
        // At least two characters are needed to hold both quotes; an empty pair "" yields no
        // steps.
        if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
            // Typed characters, each a step with the same pause.
            for (const std::string& ch : characters(rest.substr(1, rest.size() - 2))) {
                // A space has no key name to look up, so it maps straight to kSpace.
                std::optional<media::EngineKey> key = ch == " " ? media::EngineKey{media::kSpace, false}
                                                                : media::KeyFromName(ch);
                if (!key) {
                    errors.push_back({line, "no key types \"" + ch + "\""});
                    // Only the rest of this quoted run is dropped; pairs already added for earlier
                    // characters on the line stay in the film.
                    break;
                }
                for (const auto& pair : media::KeyPairs(p, *key)) film.pairs.push_back(pair);
            }
            continue;
        }
        std::istringstream words(rest);
        std::string keyWord, repeatWord, extra;
        // A third word lands in extra and makes the step an error.
        words >> keyWord >> repeatWord >> extra;
        int repeat = 1;
        if (!repeatWord.empty()) {
            // Once a repeat word is present it must be "x" followed by a number: "x5" gives 5,
            // while "5" or "x" stay 0 and fail the 1 to 120 range check.
            repeat = 0;
            if (repeatWord.size() > 1 && repeatWord[0] == 'x') {
                try {
                    repeat = std::stoi(repeatWord.substr(1));
                } catch (const std::exception&) {
                    repeat = 0;
                }
            }
            if (repeat < 1 || repeat > 120 || !extra.empty()) {
                errors.push_back({line, "a film step is PAUSE KEY, PAUSE KEY xN (N up to 120) or PAUSE \"TEXT\""});
                continue;
            }
        }
        std::optional<media::EngineKey> key = media::KeyFromName(keyWord);
        if (!key) {
            errors.push_back({line, keyWord.empty() ? "the step names no key" : "unknown key \"" + keyWord + "\""});
            continue;
        }
        for (int r = 0; r < repeat; ++r)
            for (const auto& pair : media::KeyPairs(p, *key)) film.pairs.push_back(pair);
    }
    // The film is returned even when it has no steps; the caller sees the error filed at the
    // header line.
    if (film.pairs.empty()) errors.push_back({headerLine, "film " + name + " has no steps"});
    return film;
}

int16_t FilmRecordBlocks(size_t bytes) {
    // Rounds up: a record one byte longer than kBlockSize takes 2 blocks, and a 0-byte record
    // takes 0.
    return storage::checked16(static_cast<long long>((bytes + storage::kBlockSize - 1) / storage::kBlockSize));
}

bool WriteFilmRecord(storage::EngineState& state, storage::BlockFile& file, int16_t base, int16_t code,
                     const std::vector<uint8_t>& record) {
    const int16_t blocks = FilmRecordBlocks(record.size());
    // Nothing is written unless AddRecord reserves the blocks, so a failed add leaves the file's
    // blocks untouched.
    storage::AddResult added = storage::AddRecord(state, file, base, code, blocks);
    if (!added.ok) return false;
    for (int16_t b = 0; b < blocks; ++b) {
        storage::Block block;
        // For the last block the copy stops at the end of the record, so only part of that block
        // is filled from it.
        for (size_t i = 0; i < storage::kBlockSize && b * storage::kBlockSize + i < record.size(); ++i)
            block.bytes[i] = record[b * storage::kBlockSize + i];
        file.writeBlockAt(storage::add16(added.firstBlock, b), block);
    }
    return true;
}

} // namespace vexlon::authoring
