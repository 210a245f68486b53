#pragma once

#include <cstdint>
#include <vector>

#include "engine/canvas/EventSystem.h"
#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class GridLayoutGroup;
class ScrollRect;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Turns the scroll view on its object into a horizontal carousel of any number of pages with
/// only three page objects: the content's three children, laid side by side by a grid layout
/// group that gives the page pitch (its cell width and spacing) and must be off at run time.
/// After a full page of movement the object that left the view moves round to the other side, and
/// the owner fills the incoming object through SetNextPage. Circular or bounded, with optional
/// automatic paging, bullets and next and previous buttons. All timing counts frames.
/// Main thread only.
class UHorizontalPageScroll : public Tessel::Component,
                              public Tessel::BeginDragHandler,
                              public Tessel::DragHandler,
                              public Tessel::EndDragHandler {
public:
    using CurPageDelegate = Tessel::Delegate<void(std::int32_t cur, std::int32_t total)>;
    using NextPageDelegate = Tessel::Delegate<void(std::int32_t next, Tessel::Transform* pageGo)>;

    CurPageDelegate SetCurrentPage;
    NextPageDelegate SetNextPage;
    /// Parent of the bullets, each child carrying a toggle; optional.
    Tessel::Ref<Tessel::SceneObject> Pagination;
    Tessel::Ref<Tessel::SceneObject> NextButton;
    Tessel::Ref<Tessel::SceneObject> PrevButton;

    /// `time` <= 0 turns automatic paging off, else it turns a page every `time` frames of rest.
    void InitProperties(bool isCircle, std::int32_t time);
    /// Restarts for `pageNum` pages at page `setPage` (wrapped into 1..pageNum).
    void ResetPage(std::int32_t setPage, std::int32_t pageNum);
    /// The page object in view.
    Tessel::Transform* GetCurPageTrans() const { return _page2.Get(); }
    void NextScreen();
    void PreviousScreen();

    void OnBeginDrag(Tessel::PointerEventData& e) override;
    void OnDrag(Tessel::PointerEventData& e) override;
    void OnEndDrag(Tessel::PointerEventData& e) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    std::int32_t curPage() const { return _curPage; }
    std::int32_t pageNum() const { return _pageNum; }
    bool gliding() const { return _lerp; }
    float cellX() const { return _cellX; }
    float startPos() const { return _startPos; }

    bool _CircleEnable = true;
    std::int32_t _pageNum = 1;
    std::int32_t _fastSwipeTarget = 30;
    float _fastSwipeThreshold = 100;
    std::int32_t _cacheNum = 2;
    std::int32_t _selfPageTime = 60;

private:
    std::int32_t Wrap(std::int32_t n) const;
    void _invokeNextPageDelegate(std::int32_t nextPage);
    void _setCurPage(std::int32_t cur);
    void ShowButtonByCurPage();
    void _checkSwipeOut();
    void GlideTo(float x);
    void GlideBack();
    void _SelfPage();
    float ContentX() const;
    void SetContentX(float x);

    Tessel::Ref<Tessel::ScrollRect> _scrollRect;
    Tessel::Ref<Tessel::Transform> _screensContainer;
    Tessel::Ref<Tessel::GridLayoutGroup> _group;
    Tessel::Ref<Tessel::Transform> _page1, _page2, _page3;
    bool _fastSwipe = true;
    bool _fastSwipeTimer = false;
    std::int32_t _fastSwipeCounter = 0;
    float _cellX = 0;
    float _lerp_target = 0;
    bool _lerp = false;
    bool _onDrag = true;
    float _startPos = 0;
    std::int32_t _curPage = 1;
    std::vector<Tessel::Vector3> _positions;
    bool _chechState = true;
    std::vector<std::int32_t> _cachePage;
    std::int32_t _swipeState = 0;
    bool _isLock = false;
    bool _IsSelfPage = false;
    bool _selfPageTimer = false;
    std::int32_t _selfPageCounter = 0;
    std::int32_t _pageDir = 1;
};

void DescribeUHorizontalPageScroll(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
