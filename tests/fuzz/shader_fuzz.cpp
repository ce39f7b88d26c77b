// The shader file format (parsing only; programs are built on first draw, with a GPU).
#include "engine/render/Shader.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (!Shader::Parse(fuzz::Text(data, size), "fuzz.glsl", error)) fuzz::Require(!error.empty());
    return 0;
}
