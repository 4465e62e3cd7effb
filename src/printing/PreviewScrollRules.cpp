#include "printing/PreviewScrollRules.h"

#include "printing/PageGeometry.h"

#include <algorithm>

namespace PreviewScrollRules {

ViewportBar ForViewport(double sheetLength, double viewportLength) {
    ViewportBar bar;
    if (sheetLength <= viewportLength)
        return bar;
    bar.Enabled = true;
    bar.Maximum = PageGeometry::RoundHalfToEven(sheetLength - viewportLength);
    bar.LargeStep = std::max(1, bar.Maximum / 3);
    return bar;
}

PageBar ForPages(int pageCount, int shownPage) {
    PageBar bar;
    // One page, or none at all, leaves nothing to page through; a bar needs a range of two.
    if (pageCount <= 1)
        return bar;
    bar.Enabled = true;
    bar.Maximum = pageCount;
    bar.Value = shownPage > pageCount || shownPage < 1 ? 1 : shownPage;
    return bar;
}

} // namespace PreviewScrollRules
