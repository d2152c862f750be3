#pragma once
// A small JSON writer for the command-line tool's output.
#include <cstdint>
#include <string>

namespace vexlon::cli {

std::string JsonString(const std::string& utf8);

// Builds one JSON value; keys and commas are placed by the writer.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s) { return value(std::string(s)); }
    JsonWriter& value(long long n);
    JsonWriter& value(int n) { return value(static_cast<long long>(n)); }
    JsonWriter& value(double d);
    JsonWriter& value(bool b);
    JsonWriter& null();
    // A number already written as JSON ("18.998403162"), kept digit for digit.
    JsonWriter& number(const std::string& literal);
    template <typename T>
    JsonWriter& field(const std::string& k, const T& v) { key(k); return value(v); }
    const std::string& str() const { return out_; }

private:
    void separate();
    std::string out_;
    bool needComma_ = false;
};

} // namespace vexlon::cli
