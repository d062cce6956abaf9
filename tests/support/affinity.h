// The processors a test lets the process run on, as taskset or a container would: for as
// long as the object lives, the first one only.
#pragma once

#include <memory>

namespace testsupport {

class OneProcessorOnly {
public:
    OneProcessorOnly();
    ~OneProcessorOnly();
    OneProcessorOnly(const OneProcessorOnly&) = delete;
    OneProcessorOnly& operator=(const OneProcessorOnly&) = delete;

    // False when the system would not restrict it.
    bool effective() const noexcept { return effective_; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
    bool effective_ = false;
};

}  // namespace testsupport
