// Input recordings (replay files): any text either reads or is refused with a reason, and what
// reads is written back to a text that reads again. Each input is also tried with a valid
// closing check line, so the fuzzer gets past the checksum into the body.
#include "engine/input/InputRecording.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace zel;

namespace {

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
    const size_t check = text.rfind("\n{\"check\":");
    Try(InputRecording::WithCheckLine(check == std::string::npos ? text
                                                                 : text.substr(0, check + 1)));
    return 0;
}
