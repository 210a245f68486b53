/*
 * Lets a list be dragged and then glide on after release, ending on an item boundary where the
 * item size is known. OnEndDrag turns the drag into a speed, StartScroll fixes the whole glide in
 * advance (distance, snapped end and duration), and Update only samples that plan against the
 * clock. Positions pass through offset and SetOffset, which measure from the place the content had
 * in SetContent, so SetContent has to come first and with the axis already chosen.
 */
#include "ui/scroll/USmoothScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/foundation/Numeric.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

namespace {

float Now() {
    return Tessel::Clock::Instance().unscaledTime();
}

}  // namespace

void USmoothScrollView::SetContent(Tessel::RectTransform* ctn) {
    content = ctn;
    if (!ctn) return;
    ctn->set_anchorMin({0, 1});
    ctn->set_anchorMax({0, 1});
    ctn->set_pivot({0, 1});
    // Read after the anchors and pivot are set, since this value is the zero point of all offsets.
    contentInitPos = Axis(ctn->localPosition());
    _itemSize = 0;
    if (ctn->childCount() > 0)
        if (auto* element = ctn->GetChild(0)->sceneObject()->GetComponent<Tessel::LayoutElement>())
            _itemSize = vertical ? element->preferredHeight : element->preferredWidth;
}

// Grows towards later items on both axes: upward movement counts when vertical, leftward when
// horizontal. SetOffset is the exact inverse.
float USmoothScrollView::offset() const {
    if (!content) return 0;
    const float p = Axis(content->localPosition());
    return vertical ? p - contentInitPos : contentInitPos - p;
}

void USmoothScrollView::SetOffset(float o) {
    if (!content) return;
    Tessel::Vector3 p = content->localPosition();
    (vertical ? p.y : p.x) = vertical ? contentInitPos + o : contentInitPos - o;
    content->set_localPosition(p);
}

float USmoothScrollView::Range() const {
    auto* view = dynamic_cast<Tessel::RectTransform*>(transform());
    if (!content || !view) return 0;
    return vertical ? content->sizeDelta().y - view->sizeDelta().y : content->sizeDelta().x - view->sizeDelta().x;
}

// Counts from 1. With items of 100, an offset of 250 gives 3, and one of -30 still gives 1 because
// truncation goes towards zero.
std::int32_t USmoothScrollView::GetIndex() const {
    if (_itemSize == 0) return 1;
    return Tessel::SaturateCast<std::int32_t>(std::trunc(static_cast<double>(offset()) / _itemSize) + 1);
}

// Index 3 with items of 100 gives offset 200. The sum is done in double so that subtracting 1
// cannot overflow the integer; the result is not limited to Range().
void USmoothScrollView::SetIndex(std::int32_t index) {
    SetOffset(static_cast<float>(static_cast<double>(_itemSize) * (static_cast<double>(index) - 1)));
}

// Works out as distRate * (s + log(t / b) to base c). At t = b this is distRate * s, the same
// distance the constant-speed phase in Update has reached, so the two phases join without a jump.
// b and s must be set before the call, and t must be positive.
float USmoothScrollView::Curve(double t) const {
    // The logarithms' base cancels out; it is kept so that templates may store it.
    const double lb = std::log(static_cast<double>(logB));
    const double lc = std::log(static_cast<double>(c)) / lb;
    const auto bracket =
        static_cast<float>(std::log(t) / lb / lc + static_cast<double>(s) - std::log(static_cast<double>(b)) / lb / lc);
    return distRate * bracket;
}

void USmoothScrollView::StartScroll(float startPos, float rate) {
    // Slow releases start no glide. Exactly 5 or -5 does start one, and a speed of 48 is cut to
    // 30.
    if (rate > -5 && rate < 5) return;
    rate = std::clamp(rate, -30.0f, 30.0f);
    movingDirection = rate >= 0;
    mFinished = false;
    mStartTime = Now();
    mStartPos = startPos;
    const float T = std::fabs(rate * timeRate);
    // b is the length of the constant-speed phase and s its distance before distRate is applied;
    // Curve below reads both.
    b = T * accTime;
    s = b * a;
    const float D = Curve(T);
    const float end = movingDirection ? startPos + D : std::max(0.0f, startPos - D);
    float F = end;  // a list without an item size glides without snapping
    if (_itemSize > 0) {
        // With items of 100, an end of 270 gives 2.7 and snaps to 300, while 250 gives 2.5 and
        // snaps to 200.
        const double x = end / static_cast<double>(_itemSize);
        // The nearest item; a fraction of exactly one half goes down.
        const double tenths = 10 * (x - std::trunc(x));  // the remainder of 10x by 10
        const double k = tenths > 5 ? std::ceil(x) : std::floor(x);
        F = _itemSize * static_cast<float>(k);
    }
    // A distance along the direction of travel: from 120 to a snapped end of 300 it is 180.
    mDeltaPos = movingDirection ? F - startPos : startPos - F;
    // Curve solved for time, so that the glide reaches the snapped end, not the raw one, when the
    // duration runs out.
    mDuration = b * std::pow(c, mDeltaPos / distRate - s);
    const float L = Range();
    // Only the end offset is limited here: 300 with a range of 260 becomes 260. The duration still
    // belongs to the unlimited distance, and Update shortens it when the edge is reached.
    mFinalPos = movingDirection && F > L ? L : !movingDirection && F < 0 ? 0 : F;
}

// Uses the content's parent, which stays put while the content moves, so the measured travel does
// not depend on the drag's own effect.
Tessel::Vector2 USmoothScrollView::PointerAt(Tessel::Vector2 screen) const {
    // In the units the content moves in: the canvas's scale and camera taken out.
    const auto* space = content ? dynamic_cast<const Tessel::RectTransform*>(content->parent()) : nullptr;
    if (!space) return screen;
    const Tessel::Canvas* canvas = sceneObject()->GetComponentInParent<Tessel::Canvas>();
    return space->ScreenPointToLocalPoint(screen, canvas ? canvas->eventCamera() : nullptr).value_or(screen);
}

void USmoothScrollView::OnBeginDrag(Tessel::PointerEventData& e) {
    // Holds Update off, so a glide under way does not move the content against the pointer.
    pressed = true;
    mBeginDragTime = Now();
    startDragPos = PointerAt(e.position);
    if (content) startDragInitPos = content->localPosition();
}

void USmoothScrollView::OnDrag(Tessel::PointerEventData& e) {
    pressed = true;
    if (!content) return;
    Tessel::Vector3 p = content->localPosition();
    const Tessel::Vector2 at = PointerAt(e.position);
    if (vertical)
        p.y = startDragInitPos.y + (at.y - startDragPos.y);
    else
        p.x = startDragInitPos.x + (at.x - startDragPos.x);
    content->set_localPosition(p);
}

void USmoothScrollView::OnEndDrag(Tessel::PointerEventData& e) {
    pressed = false;
    // The speed is the average over the whole drag. If rateRate were 40, then 300 units in 0.5
    // seconds would give 300 / 20 = 15.
    mDragTime = (Now() - mBeginDragTime) * rateRate;
    const Tessel::Vector2 at = PointerAt(e.position);
    // The signs match offset(), so a positive speed moves towards later items.
    const float travel = vertical ? at.y - startDragPos.y : startDragPos.x - at.x;
    if (mDragTime <= 0) return;  // a release in the frame of the press has no speed
    StartScroll(offset(), travel / mDragTime);
}

void USmoothScrollView::Update() {
    if (pressed || mFinished) return;
    const float t = (Now() - mStartTime) * initTimeRate;
    if (t >= mDuration) {
        mFinished = true;
        mCurPos = mFinalPos;
    } else {
        // Constant speed until b, then the logarithmic slowdown. Both count from the start of the
        // glide, not from the previous frame.
        const float dist = t < b ? t * a * distRate : Curve(t);
        mCurPos = movingDirection ? mStartPos + dist : mStartPos - dist;
        const float L = Range();
        if (mCurPos < 0 || mCurPos > L) {
            mCurPos = mCurPos < 0 ? 0 : L;
            mDuration = t;  // the next frame ends the glide on its end offset
        }
    }
    SetOffset(mCurPos);
}

// The names are string literals and do not follow a rename of the member.
void DescribeUSmoothScrollView(Tessel::TypeRegistry& types) {
    using S = USmoothScrollView;
    Tessel::DescribeComponent<S>(types, "Vesk.VeskEngine.UI.USmoothScrollView")
        .Base<Tessel::Component>()
        .Method<&S::SetContent>("SetContent")
        .Method<&S::GetIndex>("GetIndex")
        .Method<&S::SetIndex>("SetIndex")
        .Field<&S::vertical>("vertical")
        .Field<&S::content>("content")
        .Field<&S::distRate>("distRate", Tessel::Publish::No)
        .Field<&S::rateRate>("rateRate", Tessel::Publish::No)
        .Field<&S::initTimeRate>("initTimeRate", Tessel::Publish::No)
        .Field<&S::timeRate>("timeRate", Tessel::Publish::No)
        .Field<&S::accTime>("accTime", Tessel::Publish::No)
        .Field<&S::logB>("logB", Tessel::Publish::No)
        .Field<&S::a>("a", Tessel::Publish::No)
        .Field<&S::c>("c", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
