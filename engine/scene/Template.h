// Template: a checked object tree from a template file, and Instantiate, which builds a new live
// tree from it each time (nothing is copied from live objects).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneDesc.h"

namespace zel {

class GameObject;
class Transform;
class World;

class Template {
public:
    explicit Template(std::string contentPath) : path_(std::move(contentPath)) {}

    // The content path it was loaded from ("templates/player.json").
    const std::string& path() const { return path_; }
    // The name of its root object.
    const std::string& name() const;
    const SceneDesc& desc() const { return desc_; }

    // Reads and checks a template file; the asset cache calls this for Load<Template>. A template
    // may refer to itself (a spawner of its own kind): the reference gets the one being loaded.
    static std::shared_ptr<Template> Load(World& world, const std::string& contentPath,
                                          std::string& error);
    // From text in memory (tools, tests); `file` names it in messages.
    static std::shared_ptr<Template> FromText(World& world, const std::string& text,
                                              const std::string& file, std::string& error);

private:
    std::string path_;
    SceneDesc desc_;
};

// A template named in scene data and read when first used: of a list used one element at a time
// (a tower per level) the start reads one file, not all of them. The file must be there when the
// scene loads; what is in it is checked when it is first used (an error names the file and is
// logged, and get() gives null from then on).
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::shared_ptr<Template> t) : loaded_(std::move(t)) {}  // already read
    TemplateRef(World& world, std::string contentPath)
        : world_(&world), path_(std::move(contentPath)) {}

    // The template, read now if it was not yet; null when it cannot be.
    const Template* get() const;
    bool isRead() const { return loaded_ != nullptr; }
    // Drops what was read, here and in the asset cache (its copies are built): the next get()
    // reads the file again. A template given as read is kept.
    void Release();
    const std::string& path() const { return loaded_ ? loaded_->path() : path_; }

private:
    World* world_ = nullptr;
    std::string path_;
    mutable std::shared_ptr<Template> loaded_;
    mutable bool failed_ = false;
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& v, LoadContext& ctx, std::string& err);
};

template <>
struct AssetTraits<Template> {
    static std::shared_ptr<Template> Load(World& w, const std::string& path, std::string& error) {
        return Template::Load(w, path, error);
    }
};

// Copies made from OnCreate of copies nest at most this deep; a deeper Instantiate fails (logged).
constexpr int kMaxInstantiateDepth = 32;

// A new copy of the template's tree at the top of the scene, or under `parent` with the
// template's values as local ones. OnCreate runs after the whole copy and its field values
// exist, parents before children. Returns the root, named like the template's root plus
// "(Clone)"; nullptr (and a logged error) only if the copy could not be built.
GameObject* Instantiate(World& world, const Template& tpl, Transform* parent = nullptr);
// The same with the root placed at a world position and rotation.
GameObject* Instantiate(World& world, const Template& tpl, const Vec3& position,
                        const Quat& rotation, Transform* parent = nullptr);

}  // namespace zel
