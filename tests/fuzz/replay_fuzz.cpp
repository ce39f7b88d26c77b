// Input recordings (replay files): any text either reads or is refused with a reason, and what
// reads is written back to a text that reads again. Each input is also tried with a valid
// closing check line, so the fuzzer gets past the checksum into the body.
#include <cinttypes>
#include <cstdio>

#include "engine/input/InputRecording.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

namespace {

std::string Sealed(std::string body) {
    if (!body.empty() && body.back() != '\n') body += '\n';
    uint64_t h = 1469598103934665603ull;  // FNV-1a, as the file's check line
    for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
    char check[40];
    std::snprintf(check, sizeof check, "check %016" PRIx64 "\n", h);
    return body + check;
}

void Try(const std::string& text) {
    InputRecording rec;
    std::string error;
    if (!rec.Parse(text, "fuzz.replay", error)) {
        fuzz::Require(!error.empty());
        return;
    }
    InputRecording again;
    fuzz::Require(again.Parse(rec.Serialize(), "again.replay", error));
    fuzz::Require(again.Serialize() == rec.Serialize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    Try(text);
    const size_t check = text.rfind("\ncheck ");
    Try(Sealed(check == std::string::npos ? text : text.substr(0, check + 1)));
    return 0;
}
