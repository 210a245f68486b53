// The binary object graph reader on arbitrary bytes: it either fails cleanly or gives a graph that
// our writer turns into a stream that reads back to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "base/BinaryGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk::VeskEngine::Game;
    BinaryGraph graph;
    try {
        graph = ReadBinaryGraph({data, size});
    } catch (const std::exception&) {
        return 0;
    }
    const auto written = WriteBinaryGraph(graph);
    if (WriteBinaryGraph(ReadBinaryGraph(written)) != written) std::abort();
    return 0;
}
