// Where the pictures of the screens' tests go: with TLQ_SCREENS_UPDATE=1 into the repository's
// docs/images/<folder>/, otherwise into the test's build folder.
#pragma once

#include <cstdlib>
#include <string>

namespace hmi_test {

inline std::string picture_path(const std::string& folder, const std::string& name) {
    const std::string dir = std::getenv("TLQ_SCREENS_UPDATE") != nullptr
                                ? std::string(TLQ_REPO_DIR) + "/docs/images/" + folder + "/"
                                : std::string(TLQ_TEST_OUTPUT_DIR) + "/";
    return dir + name + ".png";
}

} // namespace hmi_test
