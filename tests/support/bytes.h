#pragma once

#include <vector>

namespace kopa::test {

// A file's bytes, as the tests read, write and compare them.
using Bytes = std::vector<unsigned char>;

}  // namespace kopa::test
