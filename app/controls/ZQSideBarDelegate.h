// ZQSideBarDelegate — hears which button of a ZQSideBar the user chose. The default body does nothing.
#pragma once

class ZQSideBar;

class ZQSideBarDelegate {
public:
    virtual ~ZQSideBarDelegate() = default;
    virtual void sideBar(ZQSideBar* sideBar, int row) {
        (void)sideBar;
        (void)row;
    }
};
