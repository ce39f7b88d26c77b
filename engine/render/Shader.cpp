// Shader file parsing, lazy program building, and the global property block.
#include "engine/render/Shader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/run/World.h"
#include "engine/run/WorldLocal.h"
#include "engine/scene/ContentFile.h"

namespace zel {
namespace {

// Turns shader text into passes with tags and render state, builds each pass's GPU program on
// first use and gives access to the global properties. Parse walks the text line by line and hands
// each statement to its handler in kStatements; the handlers fill one shared ParseState. Parse
// then joins the shared code to each pass and collects the sampler ids. Prepare later compiles a
// pass for the current GPU generation and remembers success or failure. Find goes through the
// world's asset cache, or straight to the file when there is no world.
const std::string kEmpty;

// The same blanks as the word split below (a line of only a form feed is empty, not one word).
constexpr const char* kBlanks = " \t\r\n\v\f";

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(kBlanks);
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(kBlanks);
    return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Starts at 1 because word 0 is the keyword. Only the first '=' splits, so A=B=C gives key A with
// value B=C. Words were already split at blanks, so a value cannot contain a space, even in
// quotes.
bool ParseTags(const std::vector<std::string>& words, ShaderTags& tags, std::string& err) {
    for (size_t i = 1; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0)
            return err = "tag '" + words[i] + "' is not Key=Value", false;
        std::string v = words[i].substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        tags.emplace_back(words[i].substr(0, eq), v);
    }
    return true;
}

// Leaves f untouched when no name matches. Off is the same as Always: the depth test lets
// everything pass.
bool ParseCompare(const std::string& w, CompareFunc& f) {
    static const std::pair<const char*, CompareFunc> table[] = {
        {"Never", CompareFunc::Never},         {"Less", CompareFunc::Less},
        {"Equal", CompareFunc::Equal},         {"LEqual", CompareFunc::LessEqual},
        {"Greater", CompareFunc::Greater},     {"NotEqual", CompareFunc::NotEqual},
        {"GEqual", CompareFunc::GreaterEqual}, {"Always", CompareFunc::Always},
        {"Off", CompareFunc::Always}};
    for (auto& [n, v] : table)
        if (w == n) return f = v, true;
    return false;
}

bool ParseBlend(const std::string& w, BlendFactor& f) {
    static const std::pair<const char*, BlendFactor> table[] = {
        {"Zero", BlendFactor::Zero},         {"One", BlendFactor::One},
        {"SrcColor", BlendFactor::SrcColor}, {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
        {"SrcAlpha", BlendFactor::SrcAlpha}, {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
        {"DstColor", BlendFactor::DstColor}, {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
        {"DstAlpha", BlendFactor::DstAlpha}, {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha}};
    for (auto& [n, v] : table)
        if (w == n) return f = v, true;
    return false;
}

// Accepts a named queue or a whole number. The check on used refuses trailing text such as 2450x,
// and stoi throws on text without a leading number, such as Geometry+1, or on a value too large
// for int; both end as false.
bool ParseQueue(const std::string& v, int& q) {
    if (v == "Background") return q = queue::kBackground, true;
    if (v == "Geometry") return q = queue::kGeometry, true;
    if (v == "AlphaTest") return q = queue::kAlphaTest, true;
    if (v == "Transparent") return q = queue::kTransparent, true;
    if (v == "Overlay") return q = queue::kOverlay, true;
    try {
        size_t used = 0;
        q = std::stoi(v, &used);
        return used == v.size();
    } catch (...) {
        return false;
    }
}

// `#include "name"` inside a GLSL block: the name of a file beside the shader file.
bool IncludeName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.rfind("#include", 0) != 0) return false;
    std::string rest = Trim(t.substr(8));
    // A missing or unquoted name becomes empty but the line still counts as an include, so
    // ReadInclude can report it instead of the line slipping into the GLSL.
    name = rest.size() >= 2 && rest.front() == '"' && rest.back() == '"'
               ? rest.substr(1, rest.size() - 2)
               : std::string();
    return true;
}

// The text of an included file, ending in a new line. Included files include nothing more.
bool ReadInclude(const std::string& shaderFile, const std::string& name, std::string& text,
                 std::string& err) {
    if (name.empty()) return err = "#include needs a quoted file name", false;
    std::filesystem::path rel(name);
    // Compares whole path parts, so a/../b is refused while a file called a..b is allowed.
    for (const auto& part : rel)
        if (part == "..")
            return err = "#include names a file beside the shader, not above it", false;
    if (rel.is_absolute())
        return err = "#include names a file beside the shader, not above it", false;
    std::filesystem::path p = std::filesystem::path(shaderFile).parent_path() / rel;
    std::string why;
    if (!ContentFile::Read(p, text, why)) return err = "cannot read included file: " + why, false;
    // Without the final new line, the #line directive that GlslBlock adds after this text would be
    // glued to its last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    // Looks for nested includes now, because the text is pasted in as it is and would otherwise
    // carry an unexpanded #include to the GLSL compiler.
    std::istringstream lines(text);
    std::string l, nested;
    while (std::getline(lines, l))
        if (IncludeName(l, nested)) return err = p.string() + " includes another file", false;
    return true;
}

// The first entry wins when a key is repeated. A missing key gives kEmpty, so callers cannot tell
// it from a tag with an empty value. The result refers into tags and lasts only as long as that
// entry.
const std::string& FindTag(const ShaderTags& tags, const std::string& key) {
    for (auto& [k, v] : tags)
        if (k == key) return v;
    return kEmpty;
}

// One parse under way: the shader's parts being filled in, and the lines still to read (a GLSL
// block reads on to its ENDGLSL).
struct ParseState {
    const std::string& file;
    std::istream& in;
    // Shared with Parse, so lines consumed by a GLSL block are counted and error messages show the
    // line actually reached.
    int& lineNo;
    std::string& name;
    ShaderTags& tags;
    std::vector<ShaderPass>& passes;
    ShaderPass* pass = nullptr;  // the pass being written; none before the first Pass
    std::string common;          // GLSL outside every pass, put in front of each pass's own
    int commonLine = 0;
};

// A statement's handler gets its trimmed line and the line's words; false with `err` set.
using StatementHandler = bool (*)(ParseState&, const std::string& line,
                                  const std::vector<std::string>& words, std::string& err);

// Reads from the same stream as Parse up to ENDGLSL, so Parse carries on with the line after it.
// The code belongs to the current pass, or to every pass if none has started yet.
bool GlslBlock(ParseState& st, const std::string&, const std::vector<std::string>&,
               std::string& err) {
    const int start = st.lineNo + 1;
    std::string code, line;
    bool closed = false;
    while (std::getline(st.in, line)) {
        ++st.lineNo;
        if (Trim(line) == "ENDGLSL") {
            closed = true;
            break;
        }
        std::string include;
        if (IncludeName(line, include)) {
            std::string text;
            if (!ReadInclude(st.file, include, text, err)) return false;
            // Compiler messages count lines of the included file, then of this one again.
            code += "#line 1\n" + text + "#line " + std::to_string(st.lineNo + 1) + "\n";
            continue;
        }
        code += line;
        code += '\n';
    }
    if (!closed) return err = "GLSL block is not closed by ENDGLSL", false;
    if (st.pass) {
        // An empty block leaves source empty, which counts as no block both here and in the final
        // check of Parse.
        if (!st.pass->source.empty()) return err = "pass has a second GLSL block", false;
        st.pass->source = code;
        st.pass->sourceLine = start;
    } else {
        st.common += code;
        st.commonLine = start;
    }
    return true;
}

bool ShaderName(ParseState& st, const std::string& line, const std::vector<std::string>& w,
                std::string& err) {
    if (w.size() < 2) return err = "Shader needs a quoted name", false;
    // Takes the rest of the line after the six letters of Shader rather than the second word, so a
    // name with blanks stays whole. LoadFile later compares it with the name the shader was looked
    // up by.
    std::string n = Trim(line.substr(6));
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    st.name = n;
    return true;
}

// Position decides the owner: before the first Pass the tags go to the shader, after it to the
// latest pass.
bool TagsLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
              std::string& err) {
    return ParseTags(w, st.pass ? st.pass->tags : st.tags, err);
}

bool PassStart(ParseState& st, const std::string&, const std::vector<std::string>& w,
               std::string&) {
    st.passes.emplace_back();
    // Must be set again for each new pass, since growing the vector can move the earlier passes
    // and leave the old pointer dangling.
    st.pass = &st.passes.back();
    if (w.size() > 1) st.pass->name = w[1];
    return true;
}

// Like the other render state handlers, uses st.pass without a check; Parse has already refused
// the statement outside a pass because of inPassOnly.
bool CullLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
              std::string& err) {
    static const std::pair<const char*, CullMode> modes[] = {
        {"Back", CullMode::Back}, {"Front", CullMode::Front}, {"Off", CullMode::Off}};
    if (w.size() != 2) return err = "Cull needs Back, Front or Off", false;
    for (auto& [n, m] : modes)
        if (w[1] == n) return st.pass->state.cull = m, true;
    return err = "Cull needs Back, Front or Off, not '" + w[1] + "'", false;
}

bool ZTestLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
               std::string& err) {
    // ParseCompare writes straight into the pass state, and only on a match.
    if (w.size() == 2 && ParseCompare(w[1], st.pass->state.zTest)) return true;
    return err = "ZTest needs Less, LEqual, Equal, GEqual, Greater, NotEqual, Always, Never or Off",
           false;
}

bool ZWriteLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
                std::string& err) {
    if (w.size() != 2 || (w[1] != "On" && w[1] != "Off"))
        return err = "ZWrite needs On or Off", false;
    st.pass->state.zWrite = w[1] == "On";
    return true;
}

// Off clears only the blend flag and leaves the factors as they were. If the second factor is
// unknown the first has already been stored, which does no harm because Parse then drops the whole
// shader.
bool BlendLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
               std::string& err) {
    RenderState& rs = st.pass->state;
    if (w.size() == 2 && w[1] == "Off") return rs.blend = false, true;
    if (w.size() == 3 && ParseBlend(w[1], rs.srcBlend) && ParseBlend(w[2], rs.dstBlend))
        return rs.blend = true, true;
    return err = "Blend needs Off or two factors (One, Zero, SrcAlpha, OneMinusSrcAlpha, ...)",
           false;
}

bool ColorMaskLine(ParseState& st, const std::string&, const std::vector<std::string>& w,
                   std::string& err) {
    if (w.size() != 2) return err = "ColorMask needs a mask such as RGBA or 0", false;
    uint8_t m = 0;
    if (w[1] != "0") {
        for (char c : w[1]) {
            // The letter's position is its bit: R is 1, G is 2, B is 4 and A is 8. So RGB gives 7,
            // RA gives 9, and the order or repetition of letters makes no difference. A mask of 0
            // writes no colour at all.
            const size_t bit = std::string_view("RGBA").find(c);
            if (bit == std::string_view::npos)
                return err = "ColorMask letters are R, G, B and A", false;
            m |= static_cast<uint8_t>(1u << bit);
        }
    }
    st.pass->state.colorMask = m;
    return true;
}

struct Statement {
    const char* keyword;
    bool inPassOnly;  // render state belongs to a pass
    StatementHandler handle;
};

// Keywords match exactly, including case. A handler that uses st.pass without testing it must have
// inPassOnly set to true here.
constexpr Statement kStatements[] = {
    {"GLSL", false, GlslBlock},   {"Shader", false, ShaderName}, {"Tags", false, TagsLine},
    {"Pass", false, PassStart},   {"Cull", true, CullLine},      {"ZTest", true, ZTestLine},
    {"ZWrite", true, ZWriteLine}, {"Blend", true, BlendLine},    {"ColorMask", true, ColorMaskLine},
};

}  // namespace

const std::string& ShaderPass::Tag(const std::string& key) const {
    return FindTag(tags, key);
}

// A program from an earlier GPU generation is skipped, because its handle means nothing to the
// current device and could name another program there.
Shader::~Shader() {
    for (auto& p : passes_)
        if (p.program && p.generation == GpuGeneration()) Gpu().DestroyProgram(p.program);
}

const std::string& Shader::GetTag(const std::string& key) const {
    return FindTag(tags_, key);
}

namespace {

// The names declared after a sampler type ("uniform sampler2D _MainTex;"), as property ids.
void CollectSamplers(const std::string& src, std::vector<int>& out) {
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = src.find("sampler"); at != std::string::npos;
         at = src.find("sampler", at + 1)) {
        // The match has to begin a word, so a name like mysampler2D is passed over.
        if (at > 0 && ident(src[at - 1])) continue;
        size_t i = at;
        while (i < src.size() && ident(src[i])) ++i;  // sampler2D, samplerCube, ...
        if (i == at + 7) continue;                    // "sampler" alone is no type
        while (i < src.size() && std::isspace(static_cast<unsigned char>(src[i]))) ++i;
        size_t start = i;
        while (i < src.size() && ident(src[i])) ++i;
        // A line such as "precision highp sampler2D;" has no name after the type and adds nothing.
        if (i == start) continue;
        int id = ShaderProperties::PropertyToID(src.substr(start, i - start));
        // Shared code is scanned again for every pass, so the same sampler usually turns up more
        // than once.
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
}

}  // namespace

// Returns null with error set at the first problem; a half-filled shader is never handed out.
// Nothing is compiled here, so GLSL mistakes show up only in Prepare.
std::shared_ptr<Shader> Shader::Parse(const std::string& text, const std::string& file,
                                      std::string& error) {
    auto sh = std::make_shared<Shader>();
    sh->file_ = file;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    ParseState st{file, in, lineNo, sh->name, sh->tags_, sh->passes_, nullptr, {}, 0};
    // Captures lineNo by reference, so the message carries the line being read at the moment of
    // failure.
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNo) + ": " + what;
        return nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t.empty() || t.rfind("//", 0) == 0) continue;
        std::vector<std::string> w = Words(t);
        if (w.empty()) continue;
        const std::string& kw = w[0];
        const Statement* statement = nullptr;
        for (const Statement& s : kStatements)
            if (kw == s.keyword) statement = &s;
        if (!statement) return fail("unknown statement '" + kw + "'");
        if (statement->inPassOnly && !st.pass)
            return fail("'" + kw + "' is only allowed inside a Pass");
        std::string err;
        if (!statement->handle(st, t, w, err)) return fail(err);
    }
    if (sh->passes_.empty()) {
        lineNo = 0;
        return fail("the shader has no Pass");
    }
    for (auto& p : sh->passes_) {
        if (p.source.empty()) {
            error = file + ": pass '" + p.name + "' has no GLSL block";
            return nullptr;
        }
        if (!st.common.empty())
            p.source = "#line " + std::to_string(st.commonLine) + "\n" + st.common + "#line " +
                       std::to_string(p.sourceLine) + "\n" + p.source;
        else
            p.source = "#line " + std::to_string(p.sourceLine) + "\n" + p.source;
        // Runs after the shared code and includes are joined in, so samplers declared there count
        // for the shader too.
        CollectSamplers(p.source, sh->samplers_);
    }
    // Only the shader's own tags are asked, not those of a pass. Without a Queue tag, queue_ keeps
    // its Geometry default.
    const std::string& q = sh->GetTag("Queue");
    if (!q.empty() && !ParseQueue(q, sh->queue_)) {
        error = file + ": Queue tag '" + q +
                "' is not Background, Geometry, AlphaTest, "
                "Transparent, Overlay or a number";
        return nullptr;
    }
    return sh;
}

bool Shader::Samples(int propertyId) const {
    return std::find(samplers_.begin(), samplers_.end(), propertyId) != samplers_.end();
}

// Cheap to call for every draw: a built pass is returned at once and a failed one gives null
// without another try. An index out of range gives null as well. The pointer refers into passes_
// and stays owned by the shader.
ShaderPass* Shader::Prepare(int i) {
    if (i < 0 || i >= passCount()) return nullptr;
    ShaderPass& p = passes_[static_cast<size_t>(i)];
    // The GPU generation changed, so the old handle is dropped without being destroyed, and a pass
    // that failed before gets another chance.
    if (p.generation != GpuGeneration()) {
        p.program = 0;
        p.failed = false;
        p.generation = GpuGeneration();
    }
    if (p.failed) return nullptr;
    if (p.program) return &p;
    std::vector<UniformInfo> infos;
    std::string error;
    // Both stages compile the same source; the ZEL_VERTEX or ZEL_FRAGMENT define in the header
    // selects the part each one sees.
    std::string vs = ShaderLibrary::Header(true) + p.source;
    std::string fs = ShaderLibrary::Header(false) + p.source;
    p.program = Gpu().CreateProgram(vs, fs, infos, error);
    if (!p.program) {
        // Remembered so that a broken pass is not compiled and logged again on each draw.
        p.failed = true;
        Log::Error("shader '" + name + "' (" + file_ + ") pass " + std::to_string(i) + ": " +
                   error);
        return nullptr;
    }
    // After a generation change the bindings of the previous build are still here and would be
    // doubled.
    p.uniforms.clear();
    for (auto& u : infos) {
        ShaderPass::Binding b;
        b.location = u.location;
        b.type = u.type;
        b.count = u.count;
        std::string n = u.name;
        // Array uniforms are reported with an index, so _Weights[0] becomes _Weights to match the
        // name that properties are set by.
        if (size_t br = n.find('['); br != std::string::npos) n = n.substr(0, br);
        // _MainTex_TexelSize is bound to the id of _MainTex with texelSize set, so its value can
        // be derived from the texture instead of being a property of its own. A uniform called
        // just _TexelSize is left alone.
        const std::string suffix = "_TexelSize";
        if (n.size() > suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
            b.texelSize = true;
            n = n.substr(0, n.size() - suffix.size());
        }
        b.propertyId = ShaderProperties::PropertyToID(n);
        p.uniforms.push_back(b);
    }
    return &p;
}

std::shared_ptr<Shader> Shader::Find(const std::string& n) {
    World* w = World::CurrentOrNull();
    // Without a world the built-in folder is used and nothing is cached, so each such call reads
    // and parses the file again.
    std::string error;
    std::shared_ptr<Shader> s =
        w ? w->assets().Load<Shader>(n, error)
          : ShaderLibrary::LoadFile(ShaderLibrary::PathOf(n, nullptr), n, error);
    if (!s) Log::Error(error);
    return s;
}

ShaderProperties& Shader::globals() {
    static WorldLocal<ShaderProperties> g;  // every world sets its own
    return *g;
}

void Shader::SetGlobalFloat(const std::string& n, float v) {
    globals().SetFloat(PropertyToID(n), v);
}
void Shader::SetGlobalVector(const std::string& n, const Vec4& v) {
    globals().SetVector(PropertyToID(n), v);
}
// Stored as a plain vector, so GetGlobalVector reads it back.
void Shader::SetGlobalColor(const std::string& n, const Color& c) {
    globals().SetVector(PropertyToID(n), c.ToVec4());
}
void Shader::SetGlobalMatrix(const std::string& n, const Mat4& m) {
    globals().SetMatrix(PropertyToID(n), m);
}
void Shader::SetGlobalTexture(const std::string& n, std::shared_ptr<Texture> t) {
    globals().SetTexture(PropertyToID(n), std::move(t));
}
// The stored kind is not checked: a global set as a vector gives its x here. One that was never
// set gives 0.
float Shader::GetGlobalFloat(const std::string& n) {
    const PropertyValue* v = globals().Find(PropertyToID(n));
    return v ? v->v.x : 0.0f;
}
Vec4 Shader::GetGlobalVector(const std::string& n) {
    const PropertyValue* v = globals().Find(PropertyToID(n));
    return v ? v->v : Vec4(0.0f);
}
// An unset matrix reads as identity, so multiplying by it changes nothing.
Mat4 Shader::GetGlobalMatrix(const std::string& n) {
    const PropertyValue* v = globals().Find(PropertyToID(n));
    return v ? v->m : Mat4(1.0f);
}
// Returns only textures the block holds by shared pointer; one set with SetTextureBorrowed reads
// as null here.
std::shared_ptr<Texture> Shader::GetGlobalTexture(const std::string& n) {
    const PropertyValue* v = globals().Find(PropertyToID(n));
    return v ? v->texture : nullptr;
}

}  // namespace zel
