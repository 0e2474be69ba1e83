/*
 * Keeps a sub-menu alive between openings and deletes it with the item, or when another menu or
 * null replaces it.
 */
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include "frameworks/ZQCustomUI/ZQMenu.h"

ZQMenuItem::~ZQMenuItem() { delete subMenu_.data(); }

ZQMenu* ZQMenuItem::subMenu() const { return subMenu_; }

void ZQMenuItem::setSubMenu(ZQMenu* menu) {
    if (subMenu_ && subMenu_ != menu) subMenu_->deleteLater();
    subMenu_ = menu;
    if (menu) menu->setAttribute(Qt::WA_DeleteOnClose, false);
}
