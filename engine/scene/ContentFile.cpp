// Reading and parsing content files, shared by every loader.
#include "engine/scene/ContentFile.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/run/World.h"

namespace zel {

// Turns a file on disk into a JSON tree, or into a message that names the file. Load chains the
// steps: World resolves the content path, DisplayPath makes the name for messages, Read fetches
// the bytes and ParseJson hands them to the JSON library. ParseJson listens through
// PathTrackingReader, which passes parse events on to the library's tree builder while a stack of
// open arrays and objects records the position. Failure is a false return with the caller's error
// string filled.
std::string ContentFile::DisplayPath(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec).lexically_normal();
    if (ec) return file.string();
    fs::path cwd = fs::current_path(ec);
    if (ec) return abs.string();
    fs::path rel = abs.lexically_relative(cwd);
    // A relative path starting with ".." leaves the working folder, and an empty one means there
    // is no relative form, so both fall back to the absolute path. From /game, /game/data/a.json
    // is shown as data/a.json, but /other/a.json in full.
    if (!rel.empty() && *rel.begin() != "..") return rel.string();
    return abs.string();
}

bool ContentFile::Read(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    // A failed query counts as "not a folder", so a missing file goes on to AtomicFile::Read and
    // gets its own message.
    if (std::filesystem::is_directory(file, ec)) {
        error = DisplayPath(file) + ": expected a file, found a folder";
        return false;
    }
    std::string why;
    switch (AtomicFile::Read(file, kMaxFileBytes, text, why)) {
        case AtomicFile::ReadStatus::Ok:
            return true;
        case AtomicFile::ReadStatus::Missing:
            error = DisplayPath(file) + ": file not found";
            return false;
        case AtomicFile::ReadStatus::Denied:
        case AtomicFile::ReadStatus::Failed:
            break;
    }
    error = DisplayPath(file) + ": refused (" + why + ")";
    return false;
}

namespace {

// Builds the document as the library's own reader does, and keeps the JSON path of the value
// being read, so errors the library reports without one (a number beyond double) can name it,
// and nesting is cut off before anything walks the tree recursively.
class PathTrackingReader {
public:
    PathTrackingReader(Json& out, const std::string& text, const std::string& file,
                       std::string& error)
        : dom_(out, false), text_(text), file_(file), error_(error) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) {
        return Value() && dom_.number_float(v, s);
    }
    bool string(std::string& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(std::string& k) {
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // 406 is the library's id for a number too large for a double, such as 1e999. It arrives
        // in place of number_float, so Value() has not counted that element yet.
        if (e.id == 406) {
            error_ = ContentFile::Error(
                file_, Path(),
                "number " + Excerpt(token) + " is out of range (" + Where(position) + ")");
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "line"
        std::string what = e.what();
        size_t at = what.find("at line ");
        what = at == std::string::npos ? what : what.substr(at + 3);
        error_ = file_ + ": " + Excerpt(what, 300);
        return false;
    }

private:
    struct Frame {
        bool array;
        long next = 0;  // index of the next element of an array
        std::string key;
    };

    // A value starts: in an array it takes the next index.
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
        return true;
    }
    bool Open(bool array) {
        Value();
        // The test runs before the push: the 512th nested container is accepted, the 513th
        // refused. Returning false stops the parse before dom_ hears of the container.
        if (static_cast<int>(frames_.size()) >= ContentFile::kMaxNesting) {
            error_ = ContentFile::Error(file_, Path(),
                                        "values nested deeper than " +
                                            std::to_string(ContentFile::kMaxNesting) + " levels");
            return false;
        }
        frames_.push_back(Frame{array, 0, {}});
        return true;
    }
    // The path of the value being read (an open array's next element, an object's last key).
    std::string Path() const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (!f.array) {
                p += "/" + f.key;
            } else {
                const bool top = i + 1 == frames_.size();
                // An outer array counted its open element when that element began, hence next - 1;
                // the innermost has not yet counted a number the parser refuses. In {"a": [5,
                // [1e999]]} the outer array has next = 2 and the inner one 0, which gives /a/1/0.
                p += "/" + std::to_string(top ? f.next : f.next - 1);
            }
        }
        return p;
    }
    std::string Where(std::size_t position) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < position && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    const std::string& text_;
    const std::string& file_;
    std::string& error_;
    std::vector<Frame> frames_;
};

// One line, and no control bytes: a message never spans lines or moves the terminal.
std::string OneLine(std::string s) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
    // compare below 0x20 and be blanked.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return s;
}

}  // namespace

bool ContentFile::ParseJson(const std::string& text, const std::string& file, Json& out,
                            std::string& error) {
    out = Json();
    // Success is judged partly by error being empty, so a message left over from an earlier call
    // would fail a good parse.
    error.clear();
    PathTrackingReader reader(out, text, file, error);
    const bool ok = Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true, /*ignore_comments=*/true);
    if (ok && error.empty()) return true;
    if (error.empty()) error = file + ": not valid JSON";
    // The tree builder writes into out as it goes; this drops the half-built tree, so a failed
    // parse leaves null.
    out = Json();
    return false;
}

std::string ContentFile::Quote(const std::string& name) {
    return "'" + OneLine(Excerpt(name, kMaxQuotedName)) + "'";
}

std::string ContentFile::ValueError(const std::string& file, std::string path, std::string err) {
    for (;;) {
        // Each round moves one leading "head: " from the message to the path. With path "/pos" and
        // "[2]: x: expected a number" the result is "/pos/2/x" and "expected a number". It stops
        // at the first head that is not a plain word or index, so a reader's message must not
        // itself open with a single word and a colon.
        size_t colon = err.find(": ");
        // A colon at 0 would leave head empty, and front() and back() need at least one character.
        if (colon == std::string::npos || colon == 0) break;
        std::string head = err.substr(0, colon);
        if (head.front() == '[' && head.back() == ']') {
            head = head.substr(1, head.size() - 2);
        }
        bool bare = !head.empty();
        for (char ch : head)
            bare = bare && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
        if (!bare) break;
        path += "/" + head;
        err = err.substr(colon + 2);
    }
    return Error(file, path, err);
}

bool ContentFile::Load(World& world, const std::string& contentPath, std::string& file, Json& out,
                       std::string& error) {
    std::filesystem::path full = world.ContentPath(contentPath);
    file = DisplayPath(full);
    std::string text;
    // ParseJson runs only if Read succeeded, so after a read error out keeps its old value, while
    // file is already set for the caller's messages.
    return Read(full, text, error) && ParseJson(text, file, out, error);
}

std::string ContentFile::Error(const std::string& file, const std::string& jsonPath,
                               const std::string& what) {
    return OneLine(file + ": " + (jsonPath.empty() ? "/" : Excerpt(jsonPath, kMaxMessagePath)) +
                   ": " + what);
}

}  // namespace zel
