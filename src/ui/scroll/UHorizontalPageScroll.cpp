/*
 * Recycles three page objects under a scroll view's content so that _page2 is the one in view
 * whenever the content rests. Drags, buttons and automatic paging share one path: the incoming
 * page number is announced, the content moves by one pitch, and _checkSwipeOut rotates the three
 * references and takes the new rest position as _startPos. Awake measures the layout, ResetPage
 * then sets the page count and announces the first page, and Update drives the glides and frame
 * counters. The flags _lerp, _onDrag and _chechState, shared by these methods, decide which input
 * is accepted.
 */
#include "ui/scroll/UHorizontalPageScroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/VLogger.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/Widgets.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Tessel::Vector3;

// The early returns leave _positions empty and the page references unset; ResetPage and
// _checkSwipeOut test for this before they move pages.
void UHorizontalPageScroll::Awake() {
    _positions.clear();
    _cachePage.clear();
    _scrollRect = sceneObject()->GetComponent<Tessel::ScrollRect>();
    if (!_scrollRect) return;
    // Each turn leaves the content one pitch further along, so it must not be held to the bounds
    // of the view.
    _scrollRect->movementType = Tessel::MovementType::Unrestricted;
    _screensContainer = _scrollRect->content();
    if (!_screensContainer || _screensContainer->childCount() < 3) return;
    _group = _screensContainer->sceneObject()->GetComponent<Tessel::GridLayoutGroup>();
    if (_group) {
        if (_group->enabled()) VLogger::Error("必须关掉Content挂载的GridLayoutGroup!");
        _cellX = _group->cellSize.x + _group->spacing.x;
    }
    // Brings the second child into view. With a pitch of 800 and children at 0, 800 and 1600, a
    // content at 0 goes to -800.
    SetContentX(ContentX() - _cellX);
    _page1 = _screensContainer->GetChild(0);
    _page2 = _screensContainer->GetChild(1);
    _page3 = _screensContainer->GetChild(2);
    // Recorded after the shift, since entry 3 has to be the content's place with the middle page
    // in view.
    _positions = {_page1->localPosition(), _page2->localPosition(), _page3->localPosition(),
                  _screensContainer->localPosition()};
    _startPos = ContentX();
    _lerp = false;
}

void UHorizontalPageScroll::Start() {
    Tessel::Ref<UHorizontalPageScroll> self(this);
    // The inner lambda copies self and turn, because both locals are gone by the time a click
    // arrives.
    auto hook = [&self](Tessel::SceneObject* go, void (UHorizontalPageScroll::*turn)()) {
        if (!go) return;
        if (auto* button = go->GetComponent<Tessel::Button>())
            button->onClick->AddListener(Tessel::Delegate<void()>::FromLambda([self, turn] {
                if (self) (self.Get()->*turn)();
            }));
    };
    hook(NextButton.Get(), &UHorizontalPageScroll::NextScreen);
    hook(PrevButton.Get(), &UHorizontalPageScroll::PreviousScreen);
}

float UHorizontalPageScroll::ContentX() const {
    return _screensContainer ? _screensContainer->localPosition().x : 0.0f;
}

void UHorizontalPageScroll::SetContentX(float x) {
    if (!_screensContainer) return;
    Vector3 p = _screensContainer->localPosition();
    p.x = x;
    _screensContainer->set_localPosition(p);
}

// Made for steps of one past either end, not a modulo: with 5 pages, 0 gives 5 and 6 gives 1, but
// 8 gives 1 as well.
std::int32_t UHorizontalPageScroll::Wrap(std::int32_t n) const {
    if (n <= 0) return _pageNum;
    if (n > _pageNum) return 1;
    return n;
}

// Only stores the settings. ResetPage applies them to the buttons and starts the automatic count,
// so call this first.
void UHorizontalPageScroll::InitProperties(bool isCircle, std::int32_t time) {
    _CircleEnable = isCircle;
    _IsSelfPage = time > 0;
    if (_IsSelfPage) _selfPageTime = time;
}

void UHorizontalPageScroll::_invokeNextPageDelegate(std::int32_t nextPage) {
    // A number still in the list has been announced already and is not sent to the owner again.
    if (std::find(_cachePage.begin(), _cachePage.end(), nextPage) != _cachePage.end()) return;
    if (static_cast<std::int32_t>(_cachePage.size()) >= _cacheNum) {
        // The page in view keeps its place in the list; the last other one makes room.
        auto last = std::find_if(_cachePage.rbegin(), _cachePage.rend(), [&](std::int32_t p) { return p != _curPage; });
        // std::next(last).base() is the forward iterator to the element that last points at. With
        // the list [1, 2], page 2 in view and page 3 coming, 1 is erased and the list becomes [2,
        // 3].
        if (last != _cachePage.rend()) _cachePage.erase(std::next(last).base());
    }
    _cachePage.push_back(nextPage);
    if (!SetNextPage) return;
    // Callers set _swipeState first: -1 means the content moves left and the right-hand object
    // comes in, 1 the reverse, and 0 fills the object in view.
    Tessel::Transform* page = _swipeState == -1 ? _page3.Get() : _swipeState == 1 ? _page1.Get() : _page2.Get();
    SetNextPage(nextPage, page);
}

// Needs _pageNum to be final, as it wraps against it and passes it on. Callers may therefore hand
// in _curPage - 1 or _curPage + 1 unchecked.
void UHorizontalPageScroll::_setCurPage(std::int32_t cur) {
    _curPage = Wrap(cur);
    if (Pagination && Pagination->transform()->childCount() >= _pageNum) {
        for (std::int32_t i = 0; i < _pageNum; ++i)
            if (auto* toggle = Pagination->transform()->GetChild(i)->sceneObject()->GetComponent<Tessel::Toggle>())
                toggle->set_isOn(_curPage == i + 1);
    }
    if (SetCurrentPage) SetCurrentPage(_curPage, _pageNum);
    ShowButtonByCurPage();
}

void UHorizontalPageScroll::ShowButtonByCurPage() {
    // The buttons are handled as a pair: with one of them unset, the other is left as it is.
    if (!NextButton || !PrevButton) return;
    if (_pageNum < 2 || _IsSelfPage) {
        NextButton->SetActive(false);
        PrevButton->SetActive(false);
    } else if (_CircleEnable) {
        NextButton->SetActive(true);
        PrevButton->SetActive(true);
    } else {
        PrevButton->SetActive(_curPage != 1);
        NextButton->SetActive(_curPage == 1 || _curPage != _pageNum);
    }
}

// Order matters here: the rest position is restored before _startPos is read, and the page count
// is set before _setCurPage wraps against it. SetCurrentPage is called before SetNextPage.
void UHorizontalPageScroll::ResetPage(std::int32_t setPage, std::int32_t pageNum) {
    _fastSwipeTimer = false;
    _fastSwipeCounter = 0;
    _lerp = false;
    _onDrag = true;
    _chechState = true;
    _isLock = false;
    _selfPageTimer = false;
    _selfPageCounter = 0;
    _pageDir = 1;
    _cachePage.clear();
    // The places go to whichever objects the references hold now, not to the original child order;
    // after earlier turns _page1 need not be the first child.
    if (_positions.size() == 4) {
        _screensContainer->set_localPosition(_positions[3]);
        _page1->set_localPosition(_positions[0]);
        _page2->set_localPosition(_positions[1]);
        _page3->set_localPosition(_positions[2]);
    }
    _startPos = ContentX();
    // Below the largest number, so that the page after the last one is still a number.
    _pageNum = std::clamp(pageNum, 1, std::numeric_limits<std::int32_t>::max() - 1);
    _setCurPage(setPage);
    // Zero directs the announcement to the object in view, and the list cleared above makes sure
    // it is sent even for the same page number as before.
    _swipeState = 0;
    _invokeNextPageDelegate(_curPage);
    if (Pagination) {
        auto* bullets = Pagination->transform();
        if (bullets->childCount() < _pageNum) {
            Pagination->SetActive(false);
        } else {
            Pagination->SetActive(true);
            for (std::int32_t i = 0; i < bullets->childCount(); ++i)
                bullets->GetChild(i)->sceneObject()->SetActive(i < _pageNum);
        }
    }
    // A single page can neither be dragged nor turn by itself; OnEndDrag reads the same horizontal
    // flag to put the content back.
    const bool scrolls = _pageNum != 1;
    if (_scrollRect) _scrollRect->horizontal = scrolls;
    if (_IsSelfPage) {
        _selfPageCounter = 0;
        _selfPageTimer = scrolls;
        _pageDir = 1;
    }
    ShowButtonByCurPage();
}

// Stops the automatic count and starts counting the frames of the drag, by which OnEndDrag tells a
// quick swipe from a slow one.
void UHorizontalPageScroll::OnBeginDrag(Tessel::PointerEventData& /*e*/) {
    _fastSwipeCounter = 0;
    _selfPageTimer = false;
    _selfPageCounter = 0;
    _fastSwipeTimer = true;
}

void UHorizontalPageScroll::OnDrag(Tessel::PointerEventData& /*e*/) {
    if (!_screensContainer) return;
    // A drag takes over from a running glide.
    _lerp = false;
    // _onDrag is true while no drag is under way. Clearing it makes NextScreen and PreviousScreen
    // refuse until OnEndDrag sets it again.
    if (_onDrag) {
        _fastSwipeCounter = 0;
        _selfPageTimer = false;
        _selfPageCounter = 0;
        _fastSwipeTimer = true;
        _onDrag = false;
    }
    const bool horizontal = _scrollRect && _scrollRect->horizontal;
    // In a bounded scroll, pulling right on the first page or left on the last is held at
    // _startPos. Clearing _chechState keeps the block below from announcing a wrapped page number.
    if (!_CircleEnable && horizontal && (_curPage == 1 || _curPage == _pageNum) && ContentX() != _startPos) {
        const bool right = ContentX() > _startPos;
        if ((right && _curPage == 1) || (!right && _curPage == _pageNum)) {
            _isLock = true;
            _chechState = false;
            SetContentX(_startPos);
        }
    }
    // _chechState stays true until the direction is known, so a neighbour is announced once per
    // turn and not on every drag event. Moving right brings in the previous page: page 1 of 5
    // gives Wrap(0), which is 5.
    if (_chechState) {
        const float x = ContentX();
        const std::int32_t direction = x == _startPos ? 0 : x > _startPos ? 1 : -1;
        if (direction != 0) _chechState = false;
        _swipeState = direction;
        _invokeNextPageDelegate(Wrap(_curPage - direction));
    }
    _checkSwipeOut();
}

// Acts once the content is within one unit of a full pitch from _startPos; at a pitch of 800 that
// is a distance of 799.
void UHorizontalPageScroll::_checkSwipeOut() {
    // A template without its three pages has nothing to rotate.
    if (!_page1 || !_page2 || !_page3 || std::fabs(ContentX() - _startPos) < _cellX - 1) return;
    const float pitch3 = 3 * _cellX;
    if (ContentX() > _startPos) {
        SetContentX(_startPos + _cellX);
        // The object furthest from the movement jumps three pitches to the other side. With pages
        // at 0, 800 and 1600, the one at 1600 goes to -800, just left of the page now in view.
        _page3->set_localPosition(_page3->localPosition() - Vector3(pitch3, 0, 0));
        // Copies are needed because the assignments below overwrite the references they read from.
        auto old1 = _page1, old2 = _page2, old3 = _page3;
        _page1 = old3;
        _page2 = old1;
        _page3 = old2;
        _setCurPage(_curPage - 1);
    } else {
        SetContentX(_startPos - _cellX);
        _page1->set_localPosition(_page1->localPosition() + Vector3(pitch3, 0, 0));
        auto old1 = _page1, old2 = _page2, old3 = _page3;
        _page1 = old2;
        _page2 = old3;
        _page3 = old1;
        _setCurPage(_curPage + 1);
    }
    // The content is not moved back to the centre; the rest position travels with it, and the next
    // turn is measured from here.
    _startPos = ContentX();
    _chechState = true;
}

void UHorizontalPageScroll::GlideTo(float x) {
    // The glide alone moves the content: the scroll view's own inertia would fight it.
    if (_scrollRect) _scrollRect->StopMovement();
    _lerp_target = x;
    _lerp = true;
}

void UHorizontalPageScroll::GlideBack() {
    if (std::fabs(ContentX() - _startPos) >= _cellX) VLogger::Error("步伐太大，不属于插值范围");
    GlideTo(_startPos);
}

void UHorizontalPageScroll::OnEndDrag(Tessel::PointerEventData& /*e*/) {
    _onDrag = true;
    if (_scrollRect) _scrollRect->StopMovement();
    if (!_screensContainer) return;
    // Nothing to glide here: the content is put straight back. A held drag also restarts the
    // automatic count, which otherwise happens when a glide ends.
    if (!(_scrollRect && _scrollRect->horizontal) || _isLock) {
        SetContentX(_startPos);
        if (_isLock) {
            _isLock = false;
            _chechState = true;
            if (_IsSelfPage) {
                _selfPageTimer = true;
                _selfPageCounter = 0;
            }
        }
        return;
    }
    // Time is judged before distance. With the defaults, 150 units in 12 frames turns the page,
    // while the same distance in 31 frames glides back.
    _fastSwipe = false;
    _fastSwipeTimer = false;
    // NOLINTNEXTLINE(bugprone-branch-clone): a slow drag and a short one each glide back, by their own rule
    if (_fastSwipeCounter > _fastSwipeTarget) {
        GlideBack();
    } else if (std::fabs(_startPos - ContentX()) > _fastSwipeThreshold) {
        _fastSwipe = true;
        GlideTo(ContentX() > _startPos ? _startPos + _cellX : _startPos - _cellX);
    } else {
        GlideBack();
    }
}

// Refused during a glide or a drag, so that _startPos is a true rest position when the target is
// computed from it.
void UHorizontalPageScroll::NextScreen() {
    if (_lerp || !_onDrag || (!_CircleEnable && _curPage == _pageNum)) return;
    if (_chechState) {
        _swipeState = -1;
        _invokeNextPageDelegate(Wrap(_curPage + 1));
    }
    GlideTo(_startPos - _cellX);
}

void UHorizontalPageScroll::PreviousScreen() {
    if (_lerp || !_onDrag || (!_CircleEnable && _curPage == 1)) return;
    if (_chechState) {
        _swipeState = 1;
        _invokeNextPageDelegate(Wrap(_curPage - 1));
    }
    GlideTo(_startPos + _cellX);
}

// A bounded scroll runs to and fro: three pages show as 1, 2, 3, 2, 1, 2. The direction flips at
// an end and the first step back is tried in the same call.
void UHorizontalPageScroll::_SelfPage() {
    // NOLINTNEXTLINE(bugprone-branch-clone): a circular scroll and one not yet at its last page both go on
    if (_CircleEnable) {
        NextScreen();
    } else if (_pageDir <= 0) {
        if (_curPage > 1) {
            PreviousScreen();
        } else {
            _pageDir = 1;
            NextScreen();
        }
    } else if (_curPage < _pageNum) {
        NextScreen();
    } else {
        _pageDir = -1;
        PreviousScreen();
    }
}

void UHorizontalPageScroll::Update() {
    if (_lerp && _screensContainer) {
        const Vector3 at = _screensContainer->localPosition();
        const Vector3 target(_lerp_target, at.y, at.z);
        // Covers a share of the remaining distance each frame, about a sixth at 60 frames a
        // second. The steps keep shrinking, so the last 5 units are closed by a jump to the
        // target.
        _screensContainer->set_localPosition(Vector3::Lerp(at, target, 10 * Tessel::Clock::Instance().deltaTime()));
        if (Vector3::Distance(_screensContainer->localPosition(), target) < 5) {
            _lerp = false;
            _screensContainer->set_localPosition(target);
            // Must run before _startPos is updated, as it compares the two. After a glide back the
            // distance is 0 and no page is rotated.
            _checkSwipeOut();
            _startPos = ContentX();
            _chechState = true;
            if (_IsSelfPage) {
                _selfPageTimer = true;
                _selfPageCounter = 0;
            }
        }
    }
    if (_fastSwipeTimer) ++_fastSwipeCounter;
    if (_IsSelfPage && _selfPageTimer) {
        ++_selfPageCounter;
        // Not reset here: a turn is tried every frame until one starts, and the glide's end restarts the count.
        if (_selfPageCounter >= _selfPageTime) _SelfPage();
    }
}

// The names are string literals, so renaming a member in C++ leaves its registered name unchanged.
void DescribeUHorizontalPageScroll(Tessel::TypeRegistry& types) {
    using P = UHorizontalPageScroll;
    Tessel::DescribeComponent<P>(types, "Vesk.VeskEngine.UI.UHorizontalPageScroll")
        .Base<Tessel::Component>()
        .Method<&P::InitProperties>("InitProperties")
        .Method<&P::ResetPage>("ResetPage")
        .Method<&P::GetCurPageTrans>("GetCurPageTrans")
        .Method<&P::NextScreen>("NextScreen")
        .Method<&P::PreviousScreen>("PreviousScreen")
        .Field<&P::SetCurrentPage>("SetCurrentPage")
        .Field<&P::SetNextPage>("SetNextPage")
        .Field<&P::Pagination>("Pagination")
        .Field<&P::NextButton>("NextButton")
        .Field<&P::PrevButton>("PrevButton")
        .Field<&P::_CircleEnable>("_CircleEnable", Tessel::Publish::No)
        .Field<&P::_pageNum>("_pageNum", Tessel::Publish::No)
        .Field<&P::_fastSwipeTarget>("_fastSwipeTarget", Tessel::Publish::No)
        .Field<&P::_fastSwipeThreshold>("_fastSwipeThreshold", Tessel::Publish::No)
        .Field<&P::_cacheNum>("_cacheNum", Tessel::Publish::No)
        .Field<&P::_selfPageTime>("_selfPageTime", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
