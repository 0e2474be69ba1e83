// ZQSubviewConstraint — the size limits of one subview of a ZQSplitView along its split direction, in
// points (0 = no limit). A plain value kept by the split view, one per subview.
#pragma once

struct ZQSubviewConstraint {
    double minSize = 0.0;
    // Used as the largest position of the divider after the subview.
    double maxSize = 0.0;
    // Kept; not consulted.
    bool canCollapse = false;

    bool hasSizeContraints() const { return minSize > 0.0 || maxSize > 0.0; }
};
