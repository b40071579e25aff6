/*
 * Gives save failures that have no errno a std::error_code of their own, so they travel through
 * the same returns as system errors. make_error_code pairs the enum's number with the shared
 * category, whose message turns it back into words.
 */
#include "progress/progress_error.h"

#include <string>

namespace kopa {

namespace {

class Category : public std::error_category {
  public:
    const char* name() const noexcept override { return "kopa.progress"; }
    std::string message(int value) const override {
        switch (static_cast<ProgressError>(value)) {
            case ProgressError::NotARegularFile:
                return "Not a regular file";
            case ProgressError::AnotherCopySaving:
                return "Another copy of the game is saving";
            case ProgressError::ForeignLink:
                return "A link of another user leads to a file that is not theirs";
            case ProgressError::NoBackupName:
                return "Files of other users take the backup's names";
        }
        return "Unknown error";
    }
};

}  // namespace

const std::error_category& ProgressErrorCategory() {
    // Error codes compare categories by address, so this one object has to serve every code.
    static const Category category;
    return category;
}

std::error_code make_error_code(ProgressError error) {
    return {static_cast<int>(error), ProgressErrorCategory()};
}

}  // namespace kopa
