#pragma once
// The loader's exception: an int code saying what failed.
#include <exception>

namespace panel {

enum ContentErrorCode {
    kCntErrOpen = 1,          // the content file does not open
    kCntErrClose = 2,         // closing the file fails
    kCntErrHeader = 3,        // header missing or invalid
    kCntErrBlock = 4,         // block header missing, not "BTTN", or a size below 24
    kCntErrBackground = 5,    // background image missing, unreadable or of an unsupported extension
    kCntErrFace = 6,          // face image the same
    kCntErrRegion = 7,        // the background gives an empty region
    kCntErrChild = 8,         // a child record is short, or a '_' target past the child count
    kCntErrWindow = 9,        // a child window cannot be created
};

class CContentError : public std::exception {
public:
    explicit CContentError(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override;

private:
    int code_;
};

// One line saying what the code means ("content header missing or invalid").
const char* ContentErrorText(int code);

}  // namespace panel
