// Reading and parsing content files, shared by every loader.
#include "engine/scene/ContentFile.h"

#include <fstream>
#include <sstream>

#include "engine/run/World.h"

namespace zel {

std::string ContentFile::DisplayPath(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec).lexically_normal();
    if (ec) return file.string();
    fs::path cwd = fs::current_path(ec);
    if (ec) return abs.string();
    fs::path rel = abs.lexically_relative(cwd);
    if (!rel.empty() && *rel.begin() != "..") return rel.string();
    return abs.string();
}

bool ContentFile::Read(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = DisplayPath(file) + ": file not found";
        return false;
    }
    if (std::filesystem::is_directory(file, ec)) {
        error = DisplayPath(file) + ": expected a file, found a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = DisplayPath(file) + ": cannot be read";
        return false;
    }
    text = ss.str();
    return true;
}

bool ContentFile::ParseJson(const std::string& text, const std::string& file, Json& out,
                            std::string& error) {
    try {
        out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> from "line"
        std::string what = e.what();
        size_t at = what.find("at line ");
        what = at == std::string::npos ? what : what.substr(at + 3);
        error = file + ": " + what;
        return false;
    }
}

bool ContentFile::Load(World& world, const std::string& contentPath, std::string& file, Json& out,
                       std::string& error) {
    std::filesystem::path full = world.ContentPath(contentPath);
    file = DisplayPath(full);
    std::string text;
    return Read(full, text, error) && ParseJson(text, file, out, error);
}

std::string ContentFile::Error(const std::string& file, const std::string& jsonPath,
                               const std::string& what) {
    return file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what;
}

}  // namespace zel
