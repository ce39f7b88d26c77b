// A load context for reading single field values in tests: assets load at once, references to
// objects are not resolved.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace zel::test {

struct FieldContext : LoadContext {
    explicit FieldContext(World& w, std::string file = "scenes/test.json")
        : w_(w), file_(std::move(file)) {}
    World& world() override { return w_; }
    const std::string& file() const override { return file_; }
    void ResolveLater(const Json&, std::function<bool(GameObject&, std::string&)>) override {}
    World& w_;
    std::string file_;
};

}  // namespace zel::test
