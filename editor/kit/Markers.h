#pragma once

namespace halvox {

// Empty bases: every presenter binds one value to one view, every synchroniser keeps
// values in step; owners hold them by these.
class IPresenter {
public:
    virtual ~IPresenter() = default;
};

class ISynchronizer {
public:
    virtual ~ISynchronizer() = default;
};

} // namespace halvox
