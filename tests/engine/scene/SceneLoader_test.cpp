// Scene and template files: building trees with their references and values, the moment
// OnCreate runs, copies of templates, and one clear error for each kind of bad input.
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneParser.h"
#include "engine/scene/Template.h"
#include "engine/scene/TypeRegistry.h"
#include "support/HeadlessApp.h"

using namespace zel;

namespace {

// The callbacks of all ProbeMovers append here as "label.Callback", so one list shows the order
// across objects. It is global, so it outlives each test and SetUp() has to clear it.
std::vector<std::string> gEvents;

// A designer value made of several fields, read by its own codec.
struct ProbePlacement {
    float height = 0;
    float angle = 0;
};

}  // namespace

// This specialisation is what lets a ProbePlacement, or a list of them, be registered as a field.
// On failure the text begins with the key, and the loader joins that to the path: "angle: expected
// a number" in the second record is reported as ".../placements/1/angle: expected a number".
template <>
struct zel::FieldCodec<ProbePlacement> {
    static bool Read(const Json& j, ProbePlacement& v, LoadContext&, std::string& err) {
        // The comma operator stores the message and then yields false, so one return statement
        // does both.
        if (!j.is_object()) return err = "expected {\"height\", \"angle\"}", false;
        for (const char* k : {"height", "angle"})
            if (!j.contains(k) || !j[k].is_number())
                return err = std::string(k) + ": expected a number", false;
        // Both keys were checked above, before either is written, so a bad record leaves v
        // untouched.
        v.height = j["height"].get<float>();
        v.angle = j["angle"].get<float>();
        return true;
    }
};

namespace {

// Records what it could see when it was created: its fields and the rest of its tree.
struct ProbeMover : Component {
    // Fields are registered in the ZEL_COMPONENT block below. A member added here without a line
    // there cannot be set from a file.
    static void Describe(TypeBuilder<ProbeMover>& r);
    float speed = 1;
    std::string label;
    std::vector<float> weights;
    Color tint{1, 1, 1, 1};
    Ref<ProbeMover> peer;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    std::vector<Ref<ProbeMover>> peers;
    // Templates held this way are read together with the file that names them, so a broken one
    // fails the load. Those in `later` only have to exist at that point and are read on first use.
    std::shared_ptr<Template> spawn;
    std::vector<std::shared_ptr<Template>> spawns;
    std::vector<TemplateRef> later;

    bool spawnOnCreate = false;
    std::vector<Ref<GameObject>> spawned;
    std::vector<ProbePlacement> placements;

    // Both start at -1, which no file value here or child count gives, so a test can tell "never
    // recorded" from a real result. peerSpeedAtCreate also stays -1 when there is no peer.
    float peerSpeedAtCreate = -1;
    int childCountAtCreate = -1;

    void OnCreate() override {
        // The label is already the one from the file, since fields are filled in before OnCreate
        // runs.
        gEvents.push_back(label + ".OnCreate");
        // A peer whose fields had not been read yet would show the default speed of 1 here, which
        // is how the tests detect a wrong order.
        if (peer) peerSpeedAtCreate = peer->speed;
        childCountAtCreate = transform().childCount();
        // As a tower builds its parts while it is being created.
        if (spawnOnCreate)
            for (auto& t : spawns) spawned.emplace_back(Instantiate(world(), *t, &transform()));
    }
    void OnEnable() override { gEvents.push_back(label + ".OnEnable"); }
    void OnDestroy() override { gEvents.push_back(label + ".OnDestroy"); }
};

// The strings are the JSON keys. Their order matters too: the unknown-field message lists the
// fields in this order after "enabled", and a case below expects "enabled, speed, label".
ZEL_COMPONENT(ProbeMover) {
    r.Field("speed", &ProbeMover::speed);
    r.Field("label", &ProbeMover::label);
    r.Field("weights", &ProbeMover::weights);
    r.Field("tint", &ProbeMover::tint);
    r.Field("peer", &ProbeMover::peer);
    r.Field("target", &ProbeMover::target);
    r.Field("anchor", &ProbeMover::anchor);
    r.Field("peers", &ProbeMover::peers);
    r.Field("spawn", &ProbeMover::spawn);
    r.Field("spawns", &ProbeMover::spawns);
    r.Field("later", &ProbeMover::later);
    r.Field("spawnOnCreate", &ProbeMover::spawnOnCreate);
    r.Field("placements", &ProbeMover::placements);
    // The key is accepted and its value dropped; there is no member behind it.
    r.Ignored("oldTarget");
}

std::filesystem::path DataDir() {
    return std::filesystem::path(ZEL_SOURCE_DIR) / "tests/engine/scene/data";
}

// Builds a chain of objects, each the single child of the one before. Nested(1) gives {"objects":
// [{"name": "n", "children": []}]}: one opening piece and one "]}" for each level, then the outer
// "]}".
std::string Nested(int depth) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// Builds n sibling roots without nesting. The comma goes before each root except the first, so the
// list stays valid JSON and the object count is the one thing that can be wrong with it.
std::string ManyRoots(size_t n) {
    std::string s = R"({"objects": [)";
    for (size_t i = 0; i < n; ++i) s += i ? R"(,{"name":"r"})" : R"({"name":"r"})";
    return s + "]}";
}

// Gives each test a world of its own whose content root is the test data folder, so paths such as
// "templates/mover.json" are relative to that folder.
struct SceneLoaderTest : ::testing::Test {
    // The lambda is called on the spot because the options must be complete before the app is
    // constructed from them.
    test::HeadlessApp app{[] {
        WorldOptions o;
        o.contentRoot = DataDir();
        return o;
    }()};
    void SetUp() override {
        // Files name the component by this string, so it has to be registered before a test loads
        // anything.
        TypeRegistry::Get().Add<ProbeMover>("ProbeMover");
        gEvents.clear();
    }

    // Uses EXPECT because an ASSERT macro cannot be used in a function that returns a value. On
    // failure the error is reported and the caller gets null, so a test that goes on to use the
    // result should assert it first.
    std::shared_ptr<Template> LoadTemplate(const std::string& path) {
        std::string error;
        auto t = app.world().assets().Load<Template>(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    // Runs both stages as a real load does: the text becomes a description, then the description
    // becomes objects. Build() is skipped when parsing fails, so the error is the one from the
    // stage that failed.
    bool LoadText(const std::string& text, std::string& error) {
        SceneDesc desc;
        return SceneLoader::ParseText(app.world(), text, "bad.json", false, desc, error) &&
               SceneLoader::Build(app.world(), desc, {}, nullptr, error);
    }
};

}  // namespace

TEST_F(SceneLoaderTest, TemplateCopyHasValuesReferencesAndTransform) {
    auto tpl = LoadTemplate("templates/mover.json");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->name(), "Mover");
    GameObject* root = Instantiate(app.world(), *tpl);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "Mover(Clone)");
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer(), app.world().settings().LayerIndex("Void"));

    Transform& t = root->transform();
    EXPECT_NEAR(t.position().x, 1, 1e-5f);
    EXPECT_NEAR(t.position().z, 3, 1e-5f);
    EXPECT_NEAR(t.lossyScale().y, 2, 1e-5f);
    EXPECT_NEAR(t.Forward().x, 1, 1e-5f);  // yaw 90 turns +z onto +x

    // The root and its grandchild refer to each other, so the checks below cover references that
    // point down the tree and up it. Neither could be resolved if objects were linked one by one
    // as they were read.
    auto* m = root->GetComponent<ProbeMover>();
    Transform* wheelT = t.Find("Body/Wheel");
    ASSERT_TRUE(wheelT);
    auto* wheel = wheelT->gameObject().GetComponent<ProbeMover>();
    EXPECT_FLOAT_EQ(m->speed, 3);
    EXPECT_EQ(m->weights, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_NEAR(m->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(m->peer.get(), wheel);                    // by id
    EXPECT_EQ(m->target.get(), &wheelT->gameObject());  // by path
    EXPECT_EQ(wheel->peer.get(), m);                    // the root by its own name
    EXPECT_EQ(wheel->anchor.get(), t.Find("Body"));
    // A position inside a rotated, scaled parent: local (0, 1, 0) under scale 2 is 2 units up.
    EXPECT_NEAR(t.Find("Body")->position().y, 4, 1e-5f);

    // The second component is the disabled one. It must still be attached, in file order, with its
    // enabled flag off.
    auto& comps = wheelT->gameObject().components();
    ASSERT_EQ(comps.size(), 2u);
    EXPECT_FALSE(comps[1]->enabled());
}

TEST_F(SceneLoaderTest, OnCreateRunsAfterTheWholeTreeParentsFirst) {
    auto tpl = LoadTemplate("templates/mover.json");
    GameObject* root = Instantiate(app.world(), *tpl);
    // The root's peer is the wheel, whose speed is 7 in the template. A value of 1 would mean the
    // wheel's fields were not read yet, and -1 that the reference was not set yet.
    auto* m = root->GetComponent<ProbeMover>();
    // The root's OnCreate already saw its grandchild with its value and its own children.
    EXPECT_FLOAT_EQ(m->peerSpeedAtCreate, 7);
    EXPECT_EQ(m->childCountAtCreate, 1);
    // Parents first, components in order, OnEnable after each OnCreate; a disabled component is
    // created but not enabled.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"root.OnCreate", "root.OnEnable", "wheel.OnCreate",
                                                 "wheel.OnEnable", "off.OnCreate"}));
}

TEST_F(SceneLoaderTest, TwoCopiesAreIndependent) {
    auto tpl = LoadTemplate("templates/mover.json");
    // The position and rotation given here replace the template's own: x becomes 10 instead of 1,
    // and with the identity rotation the copy faces +z instead of +x.
    GameObject* a = Instantiate(app.world(), *tpl, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    GameObject* holder = app.Create("holder");
    holder->transform().SetPosition(Vec3(0, 100, 0));
    // This overload keeps the template's transform but takes it as local to the parent. The holder
    // is at y = 100 and the template's y is 2, so the copy ends up at 102.
    GameObject* b = Instantiate(app.world(), *tpl, &holder->transform());
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->transform().position().x, 10, 1e-5f);
    EXPECT_NEAR(a->transform().Forward().z, 1, 1e-5f);
    // Under a parent the template's values are local ones.
    EXPECT_NEAR(b->transform().position().y, 102, 1e-5f);

    auto* ma = a->GetComponent<ProbeMover>();
    auto* mb = b->GetComponent<ProbeMover>();
    // Changes one copy after both exist, which would show up in the other if they shared field
    // storage.
    ma->speed = 99;
    EXPECT_FLOAT_EQ(mb->speed, 3);
    // References inside a template must lead to the copy's own objects. If both copies pointed at
    // the same wheel, destroying the first copy would empty the second one's peer.
    EXPECT_NE(ma->peer.get(), mb->peer.get());
    EXPECT_TRUE(mb->peer->transform().IsChildOf(b->transform()));

    app.scene().Destroy(a);
    // Destroy() takes effect at the end of the frame, so a step has to pass before the first copy
    // is gone. Both copies have the same name, so Find() returning b also shows that the other was
    // removed.
    app.Step();
    EXPECT_TRUE(mb->peer != nullptr);
    EXPECT_EQ(mb->peer->peer.get(), mb);
    EXPECT_EQ(app.scene().Find("Mover(Clone)"), b);
}

TEST_F(SceneLoaderTest, SceneFileRefsAcrossRootsInactiveObjectsAndTemplateFields) {
    std::string error;
    ASSERT_TRUE(SceneLoader::LoadScene(app.world(), "scenes/small.json", error)) << error;
    GameObject* level = app.scene().Find("Level");
    ASSERT_TRUE(level);
    auto* lm = level->GetComponent<ProbeMover>();
    // The camera is reached through its parent and read as a component, to compare with what the
    // reference in the other root resolved to.
    auto* cam = app.scene()
                    .Find("Rig")
                    ->transform()
                    .Find("Camera")
                    ->gameObject()
                    .GetComponent<ProbeMover>();
    // A later root already existed, with its values, when the first root was created.
    EXPECT_FLOAT_EQ(lm->peerSpeedAtCreate, 5);
    // The middle entry is empty and still takes its place in the list. Dropping it would move the
    // third reference to index 1.
    ASSERT_EQ(lm->peers.size(), 3u);
    EXPECT_EQ(lm->peers[0].get(), cam);
    EXPECT_TRUE(lm->peers[1] == nullptr);
    EXPECT_EQ(lm->peers[2].get(), lm);
    // The field holds the template itself, not a copy placed in the scene.
    ASSERT_TRUE(lm->spawn);
    EXPECT_EQ(lm->spawn->path(), "templates/mover.json");
    // Find sees only active objects; the inactive one was never created.
    EXPECT_EQ(app.scene().Find("Sleeper"), nullptr);
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "sleeper.OnCreate"), 0);
    // Transform::Find() also reaches inactive children, unlike the scene's Find(), so this is the
    // way to the sleeping object.
    GameObject* sleeper = &app.scene().Find("Rig")->transform().Find("Sleeper")->gameObject();
    // Activation runs the delayed OnCreate and then OnEnable within the call, which is why the
    // last event can be checked without a step.
    sleeper->SetActive(true);
    EXPECT_EQ(gEvents.back(), "sleeper.OnEnable");
    EXPECT_EQ(app.scene().Find("Sleeper"), sleeper);
}

TEST_F(SceneLoaderTest, TemplateMayReferToItself) {
    auto tpl = LoadTemplate("templates/spawner.json");
    ASSERT_TRUE(tpl);
    GameObject* s = Instantiate(app.world(), *tpl);
    auto* m = s->GetComponent<ProbeMover>();
    // The same pointer, not an equal template: the reference inside the file resolves to the
    // template being loaded, so reading it does not start over without end.
    EXPECT_EQ(m->spawn.get(), tpl.get());
    ASSERT_EQ(m->spawns.size(), 1u);
    EXPECT_EQ(m->spawns[0]->name(), "Mover");
    // Copying through the field must work as well as copying through the loaded pointer, and gives
    // a separate object.
    GameObject* again = Instantiate(app.world(), *m->spawn);
    ASSERT_TRUE(again);
    EXPECT_NE(again, s);
}

// A copy that copies its own template while it is created stops at the nesting limit with an
// error, instead of recursing until the stack runs out.
TEST_F(SceneLoaderTest, ATemplateThatInstantiatesItselfStopsAtTheNestingLimit) {
    auto tpl = LoadTemplate("templates/recursive.json");
    ASSERT_TRUE(tpl);
    // The capture has to exist before the copy is made, because the error is logged during
    // Instantiate().
    LogCapture log;
    GameObject* root = Instantiate(app.world(), *tpl);
    // Only the copy beyond the limit is refused. The outer ones are kept, so the caller still gets
    // a root.
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.Contains("nest more than 32", LogLevel::Error));
    // Counts levels from the root, which is 1, down through first children. A chain cut at the
    // right place has exactly kMaxInstantiateDepth objects, so this catches a limit that is off by
    // one.
    int depth = 1;
    for (Transform* t = &root->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    EXPECT_EQ(depth, kMaxInstantiateDepth);
}

// A copy that copies its template several times from its OnCreate stays within the nesting
// limit yet grows without bound in breadth: the load stops at its object budget, fails as a
// whole, and leaves nothing behind.
TEST_F(SceneLoaderTest, ATemplateThatCopiesItselfManyTimesStopsAtTheObjectBudget) {
    auto tpl = LoadTemplate("templates/fan.json");
    ASSERT_TRUE(tpl);
    // Taken before the failed load, so the count afterwards shows whether any of the many copies
    // stayed behind.
    const size_t before = app.scene().objects().size();
    LogCapture log;
    // Here the outermost call fails too, unlike at the nesting limit. Depth alone is no
    // protection: with just two copies at each level, 32 levels would come to 2^32 - 1, over four
    // billion objects.
    EXPECT_EQ(Instantiate(app.world(), *tpl), nullptr);
    EXPECT_TRUE(log.Contains("templates/fan.json: /: one load would make more than 100000 objects",
                             LogLevel::Error));
    // Lets a frame end, so that objects waiting to be destroyed are gone before they are counted.
    app.Step();
    EXPECT_EQ(app.scene().objects().size(), before);
    // The next load has a budget of its own.
    ASSERT_TRUE(Instantiate(app.world(), *LoadTemplate("templates/mover.json")));
}

TEST_F(SceneLoaderTest, OnCreateMayInstantiateChildren) {
    std::string error;
    // The template comes from text, yet its "spawns" are still files under the content root. With
    // spawnOnCreate set, the tower copies both from inside its own OnCreate, so one load runs
    // within another.
    auto tpl = Template::FromText(app.world(), R"({"name": "Tower", "components": [
        {"type": "ProbeMover", "label": "tower", "spawnOnCreate": true,
         "spawns": ["templates/mover.json", "templates/mover.json"]}]})",
                                  "tower.json", error);
    ASSERT_TRUE(tpl) << error;
    // The tower stands at y = 10 and each part has a local y of 2 from its template, so a part is
    // at 12 in the world.
    GameObject* tower = Instantiate(app.world(), *tpl, Vec3(0, 10, 0), Quat(1, 0, 0, 0));
    auto* m = tower->GetComponent<ProbeMover>();
    ASSERT_EQ(m->spawned.size(), 2u);
    EXPECT_EQ(tower->transform().childCount(), 2);
    EXPECT_NEAR(m->spawned[1]->transform().position().y, 12, 1e-5f);
    // Each part was created exactly once, with its own tree complete at that moment.
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "wheel.OnCreate"), 2);
    // Each part has one root and one wheel, so two parts give two events of each kind. If the
    // outer load ran the callbacks again for objects that the inner loads had already created, the
    // counts would be 4.
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "root.OnEnable"), 2);
    auto* part = m->spawned[0]->GetComponent<ProbeMover>();
    // The part's wheel had its speed of 7 when the part's root was created, so an inner load also
    // finishes its tree before any callback.
    EXPECT_FLOAT_EQ(part->peerSpeedAtCreate, 7);
    // Parts made during another object's OnCreate must join the normal frame loop: after one step
    // they have started.
    app.Step();
    EXPECT_TRUE(part->started());
}

// Each bad file gives exactly one error naming the file, the JSON path and what was expected,
// and leaves the scene as it was.
TEST_F(SceneLoaderTest, BadInputGivesOneClearErrorAndLeavesTheSceneClean) {
    // `what` labels a failure, and `expected` is the start of the message. The text is a
    // std::string because some cases are put together from long repeated pieces.
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // Wraps one component in a valid scene, so its errors appear under /objects/0/components/0.
    // The child "b" has no components, which the "reference without the component" case relies on.
    auto one = [](const std::string& component) {
        return R"({"objects": [{"name": "a", "children": [{"name": "b", "id": "b"}],
                   "components": [)" +
               component + "]}]}";
    };
    const std::vector<Case> cases = {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"a\",, }\n]}",
         "bad.json: line 2, column 16: syntax error"},
        {"unknown component type", one(R"({"type": "Nope"})"),
         "bad.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        {"unknown field", one(R"({"type": "ProbeMover", "sped": 2})"),
         "bad.json: /objects/0/components/0/sped: unknown field 'sped' of ProbeMover; expected one "
         "of: enabled, speed, label"},
        {"wrong value type", one(R"({"type": "ProbeMover", "speed": "fast"})"),
         "bad.json: /objects/0/components/0/speed: expected a number"},
        {"wrong list element", one(R"({"type": "ProbeMover", "weights": [1, "x"]})"),
         "bad.json: /objects/0/components/0/weights/1: expected a number"},
        {"wrong value inside a list of records",
         one(R"({"type": "ProbeMover", "placements": [{"height": 1, "angle": 2}, {"height": 1}]})"),
         "bad.json: /objects/0/components/0/placements/1/angle: expected a number"},
        {"wrong enabled", one(R"({"type": "ProbeMover", "enabled": 1})"),
         "bad.json: /objects/0/components/0/enabled: expected true or false"},
        {"dangling reference", one(R"({"type": "ProbeMover", "peer": {"ref": "ghost"}})"),
         "bad.json: /objects/0/components/0/peer: no object with id or path 'ghost' in this file"},
        {"reference without the component", one(R"({"type": "ProbeMover", "peer": {"ref": "b"}})"),
         "bad.json: /objects/0/components/0/peer: reference 'b': object 'b' has no component"},
        {"missing template", one(R"({"type": "ProbeMover", "spawn": "templates/none.json"})"),
         "bad.json: /objects/0/components/0/spawn: "},
        {"integer past its type", one(R"({"type": "Camera", "cullingMask": 4294967296})"),
         "bad.json: /objects/0/components/0/cullingMask: expected an integer from 0 to "
         "4294967295, found 4294967296"},
        {"negative into an unsigned field", one(R"({"type": "Rigidbody", "constraints": -2})"),
         "bad.json: /objects/0/components/0/constraints: expected an integer from 0 to "},
        {"integer for a number of mode", one(R"({"type": "Rigidbody", "interpolation": 2})"),
         "bad.json: /objects/0/components/0/interpolation: expected an integer from 0 to 1, "
         "found 2"},
        {"enumeration below its first value", one(R"({"type": "Camera", "clearFlags": 0})"),
         "bad.json: /objects/0/components/0/clearFlags: expected an integer from 1 to 4"},
        {"layer number past the last", R"({"objects": [{"name": "a", "layer": 32}]})",
         "bad.json: /objects/0/layer: expected a layer name or a layer number 0 to 31"},
        {"unknown layer", R"({"objects": [{"name": "a", "layer": "Lava"}]})",
         "bad.json: /objects/0/layer: unknown layer 'Lava'; expected one of the project's layers: "
         "Default"},
        {"unknown tag", R"({"objects": [{"name": "a", "tag": "Plyer"}]})",
         "bad.json: /objects/0/tag: unknown tag 'Plyer'; expected one of the project's tags: "
         "Untagged, Player"},
        {"bad position", R"({"objects": [{"name": "a", "transform": {"position": [1, 2]}}]})",
         "bad.json: /objects/0/transform/position: expected a list of 3 numbers"},
        {"missing name", R"({"objects": [{"children": []}]})",
         "bad.json: /objects/0/name: expected the object's name as a string"},
        {"unknown object key", R"({"objects": [{"name": "a", "compnents": []}]})",
         "bad.json: /objects/0/compnents: unknown key"},
        {"duplicate id", R"({"objects": [{"name": "a", "id": "x"}, {"name": "b", "id": "x"}]})",
         "bad.json: /objects/1/id: id 'x' is already used by /objects/0"},
        {"not a scene", R"([1, 2])", "bad.json: /: expected a scene object"},
        {"nesting past the limit", Nested(300), "bad.json: /objects/0/children/0/children/0/"},
        // Hostile numbers: beyond a double, and finite as a double but not as a float.
        {"number beyond double",
         R"({"objects": [{"name": "a", "transform": {"position": [1e400, 0, 0]}}]})",
         "bad.json: /objects/0/transform/position/0: number 1e400 is out of range (line 1"},
        {"float overflow in position",
         R"({"objects": [{"name": "a", "transform": {"position": [0, 1e39, 0]}}]})",
         "bad.json: /objects/0/transform/position/1: number 1e+39 is out of range"},
        {"float overflow in rotation",
         R"({"objects": [{"name": "a", "transform": {"rotation": [0, 0, -1e39]}}]})",
         "bad.json: /objects/0/transform/rotation/2: number -1e+39 is out of range"},
        {"float overflow in a quaternion",
         R"({"objects": [{"name": "a", "transform": {"rotation": {"x": 0, "y": 0, "z": 0, "w": 1e39}}}]})",
         "bad.json: /objects/0/transform/rotation/w: number 1e+39 is out of range"},
        {"zero quaternion",
         R"({"objects": [{"name": "a", "transform": {"rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}}]})",
         "bad.json: /objects/0/transform/rotation: expected a quaternion of non-zero length"},
        {"float overflow in scale", R"({"objects": [{"name": "a", "transform": {"scale": 1e39}}]})",
         "bad.json: /objects/0/transform/scale: number 1e+39 is out of range"},
        {"float overflow in a field", one(R"({"type": "ProbeMover", "speed": 3.5e38})"),
         "bad.json: /objects/0/components/0/speed: number 3.5e+38 is out of range"},
        {"float overflow in a list field", one(R"({"type": "ProbeMover", "weights": [1, 1e39]})"),
         "bad.json: /objects/0/components/0/weights/1: number 1e+39 is out of range"},
        {"integer beyond double",
         one(R"({"type": "ProbeMover", "speed": 1)" + std::string(400, '0') + "}"),
         "bad.json: /objects/0/components/0/speed: number 1000"},
        // A field value nested far deeper than any reader needs.
        {"deeply nested field value",
         one(R"({"type": "ProbeMover", "weights": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}"),
         "bad.json: /objects/0/components/0/weights/0/0/0/0/0/0/0/0/0/0"},
        {"deeply nested file", std::string(100000, '['), "bad.json: /0/0/0/0/0/0/0/0/0/0/0/0/0"},
        // Huge and multi-line names are cut in the message.
        {"huge tag",
         R"({"objects": [{"name": "a", "tag": ")" + std::string(5 << 20, 't') + R"("}]})",
         "bad.json: /objects/0/tag: unknown tag 'tttt"},
        {"huge unknown key",
         R"({"objects": [{"name": "a", ")" + std::string(5 << 20, 'k') + R"(": 1}]})",
         "bad.json: /objects/0/kkkk"},
        {"tag on two lines", R"({"objects": [{"name": "a", "tag": "Pla\nyer"}]})",
         "bad.json: /objects/0/tag: unknown tag 'Pla yer'"},
        {"objects past the limit", ManyRoots(SceneParser::kMaxObjects + 1),
         "bad.json: /objects/100000: more than 100000 objects in one file"},
    };
    // An object that was there before the bad loads. The scene must hold just this one after each
    // case, so neither leftovers nor a wholesale clearing can pass.
    GameObject* keeper = app.Create("keeper");
    for (const Case& c : cases) {
        // Cleared for each case, so an event found below belongs to the case being checked.
        gEvents.clear();
        std::string error;
        EXPECT_FALSE(LoadText(c.text, error)) << c.what;
        // True when the message starts with the expected text. Only the start is compared, so the
        // list of choices or the parser's own words may follow.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << "\n  got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
        EXPECT_LT(error.size(), 600u) << c.what << ": short";
        EXPECT_EQ(app.scene().objects().size(), 1u) << c.what;
        // Errors must be found before any component is created, because the effects of an OnCreate
        // that has already run could not be taken back.
        EXPECT_TRUE(gEvents.empty()) << c.what << ": no callback may run";
    }
    EXPECT_EQ(app.scene().Find("keeper"), keeper);

    std::string error;
    SceneDesc desc;
    // The file variant reports a missing file through the same error string, with the path as it
    // was given.
    EXPECT_FALSE(SceneLoader::ParseFile(app.world(), "scenes/none.json", false, desc, error));
    EXPECT_NE(error.find("scenes/none.json: file not found"), std::string::npos) << error;
    // A bad value inside a template names the template's own file and path.
    std::string tplError;
    // A template's text is a single object and not a list of roots, so its paths start at
    // /children instead of /objects/0.
    auto bad = Template::FromText(app.world(),
                                  R"({"name": "t", "children": [{"name": "c", "components":
                                      [{"type": "ProbeMover", "tint": 3}]}]})",
                                  "t.json", tplError);
    EXPECT_FALSE(bad);
    EXPECT_EQ(tplError.rfind("t.json: /children/0/components/0/tint: expected a colour", 0), 0u)
        << tplError;
}

// A template whose read fails (here on a number beyond double) fails the same way every time;
// it is never left half-read for the next load to return as an empty template.
// A key the class no longer reads still loads, whatever it holds; a misspelt one is refused.
TEST_F(SceneLoaderTest, IgnoredKeysLoadAsNothing) {
    std::string error;
    // No object is called "ghost", so the same value under "peer" would be refused as a dangling
    // reference. Under an ignored key it is not looked at.
    ASSERT_TRUE(LoadText(R"({"objects": [{"name": "a", "components": [{"type": "ProbeMover",
        "speed": 3, "oldTarget": {"ref": "ghost"}}]}]})",
                         error))
        << error;
    GameObject* a = app.scene().Find("a");
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->GetComponent<ProbeMover>()->speed, 3);
    // Keys are compared whole: one that merely begins with an ignored name is still unknown.
    EXPECT_FALSE(LoadText(R"({"objects": [{"name": "b", "components": [{"type": "ProbeMover",
        "oldTarget2": 1}]}]})",
                          error));
    EXPECT_NE(error.find("unknown field 'oldTarget2' of ProbeMover"), std::string::npos) << error;
}

TEST_F(SceneLoaderTest, ATemplateThatFailsToReadFailsAgainNextTime) {
    // The second pass is the one that matters. A template left in the cache by the first failure
    // would make this load succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        EXPECT_FALSE(app.world().assets().Load<Template>("templates/out_of_range.json", error));
        EXPECT_NE(
            error.find("out_of_range.json: /transform/position/2: number 1e400 is out of range"),
            std::string::npos)
            << error;
    }
}

// Templates kept for later only have to exist when the scene loads; each is read when first
// used, and a broken one is named then.
TEST_F(SceneLoaderTest, TemplatesForLaterAreReadWhenFirstUsed) {
    std::string error;
    // One path exists and the other does not. The load is refused, and the message gives the index
    // in the list, /later/1.
    EXPECT_FALSE(LoadText(R"({"objects": [{"name": "a", "components": [
        {"type": "ProbeMover", "later": ["templates/mover.json", "templates/none.json"]}]}]})",
                          error));
    EXPECT_NE(error.find("/later/1: templates/none.json: file not found"), std::string::npos)
        << error;
    // Now both files exist, though the second cannot be read. The load succeeds because their
    // contents are not looked at yet.
    ASSERT_TRUE(LoadText(R"({"objects": [{"name": "b", "components": [{"type": "ProbeMover",
        "later": ["templates/mover.json", "templates/out_of_range.json"]}]}]})",
                         error))
        << error;
    auto* probe = app.world().scene().Find("b")->GetComponent<ProbeMover>();
    ASSERT_EQ(probe->later.size(), 2u);
    // Loading the scene checked the path but did not read the template.
    EXPECT_FALSE(probe->later[0].isRead());
    // The first get() reads the file; the next one must return the same pointer.
    const Template* mover = probe->later[0].get();
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->name(), "Mover");
    EXPECT_EQ(probe->later[0].get(), mover) << "read once";
    // Release() puts the reference back to its unread state. The test then asks for the template
    // again instead of going on with the old pointer.
    probe->later[0].Release();
    EXPECT_FALSE(probe->later[0].isRead());
    ASSERT_TRUE(probe->later[0].get()) << "read again after a release";
    EXPECT_EQ(probe->later[0].get()->name(), "Mover");
    // The capture starts after the good template was used, so the error it finds comes from
    // reading the broken one.
    LogCapture log;
    EXPECT_EQ(probe->later[1].get(), nullptr);
    EXPECT_TRUE(log.Contains("out_of_range.json", LogLevel::Error));
    // Asking again gives null again, so callers have to check the result each time.
    EXPECT_EQ(probe->later[1].get(), nullptr);
}

TEST_F(SceneLoaderTest, MissingTemplateNamesBothFiles) {
    std::string error;
    SceneDesc desc;
    // Only the parsing stage runs here: a missing template in a `spawn` field is found before any
    // object is built.
    EXPECT_FALSE(SceneLoader::ParseText(
        app.world(),
        R"({"objects": [{"name": "a", "components": [{"type": "ProbeMover", "spawn": "templates/none.json"}]}]})",
        "s.json", false, desc, error));
    // The message has two parts: where the reference stands in the outer file, then which template
    // file could not be found. Someone fixing the content needs both.
    EXPECT_NE(error.find("s.json: /objects/0/components/0/spawn: "), std::string::npos) << error;
    EXPECT_NE(error.find("templates/none.json: file not found"), std::string::npos) << error;
    // A failed template is not cached: fixing the file is enough for the next load.
    std::string e2;
    EXPECT_FALSE(app.world().assets().Load<Template>("templates/none.json", e2));
}
