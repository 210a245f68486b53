/*
 * Turns the progress of weighted tasks into one total and shows it on a loading screen with a bar
 * and texts. A report goes through SetTaskProg, UpdateTotalProgress and ShowTotal to _CheckAuto,
 * which shows the view or, at completion, hides it. SetTaskProgresses must name the tasks first,
 * as reports for others are ignored. Texts, total and visibility are also kept in fields, so a
 * view bound later by SetViewGO takes up the current state. Delayed hiding, smooth progress and
 * changing notices run as routines, each with a handle of its own.
 */
#include "ui/loading/GameLoadingView.h"

#include <cmath>
#include <exception>
#include <optional>

#include "base/CoroutineHelper.h"
#include "base/EventDispatcher.h"
#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "platform/BVHelper.h"
#include "ui/CanvasDepth.h"
#include "ui/UGUITools.h"

namespace Vesk::VeskEngine::UI {

using Base::CoroutineHelper;
using Base::VLogger;

namespace {

// The position in this table is the enum value, both in TaskName and when the enum is registered
// for scripts. Names must therefore stay in the order of GameLoadingTaskType.
constexpr std::string_view kTaskNames[] = {
    "None",        "GameUpdate",       "ResVarFile",  "ResDepFile",      "ShaderList",
    "GameCritRes", "GameInit",         "Login",       "ConnectToServer", "ResPreloadForCreateRole",
    "GameScene",   "GameScenePreload", "ChangeRoles", "DLCUpdate"};

// Clearing the handle as well makes a second call harmless.
void Stop(Tessel::RoutineHandle& handle) {
    if (handle.running()) CoroutineHelper::Instance().StopCoroutine(handle);
    handle = {};
}

}  // namespace

// Values outside the table, such as -1 or 14, give an empty name, so a number cast to the enum can
// still be logged.
std::string_view TaskName(GameLoadingTaskType taskType) {
    const auto i = static_cast<std::int32_t>(taskType);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(kTaskNames)) ? kTaskNames[i] : std::string_view();
}

// Built on the first call. It has to live in a shared_ptr because Init calls shared_from_this.
const std::shared_ptr<GameLoadingView>& GameLoadingView::Instance() {
    static const std::shared_ptr<GameLoadingView> instance(new GameLoadingView());
    return instance;
}

Tessel::Transform* GameLoadingView::viewTransform() const {
    auto* go = _viewGO.Get();
    return go ? go->transform() : nullptr;
}

void GameLoadingView::set_isAutoShowHide(bool value) {
    if (value == _isAutoShowHide) return;
    _isAutoShowHide = value;
    // Applies the new setting to the current total at once, without waiting for the next report.
    _CheckAuto();
}

void GameLoadingView::Init() {
    Utils::EventDispatcher::AddEventListener(
        GameLoadingEvent::TaskProgUpdated,
        Tessel::Delegate<void(GameLoadingTaskType, float)>(shared_from_this(), &GameLoadingView::OnTaskProgUpdated));
}

void GameLoadingView::SetTaskProgresses(const std::vector<GameLoadingTaskType>& subTaskTypeList,
                                        const std::vector<float>& subProgList) {
    // An empty list leaves the current phase as it is. The size check also comes before the
    // clearing, so a call that throws changes nothing.
    if (subTaskTypeList.empty()) return;
    if (subProgList.size() < subTaskTypeList.size())
        throw Tessel::ArgumentError("SetTaskProgresses needs a weight for every task");
    _subProgDict.clear();
    _curSubProgDict.clear();
    for (std::size_t i = 0; i < subTaskTypeList.size(); ++i) {
        // Both maps get the same keys, which UpdateTotalProgress relies on when it calls at(). A
        // task listed twice keeps its last weight, and surplus weights are ignored. The weights
        // are used as given, so they should add up to 1 if the total is to reach 1 and hide the
        // view.
        _subProgDict[subTaskTypeList[i]] = subProgList[i];
        _curSubProgDict[subTaskTypeList[i]] = 0;
    }
}

std::optional<float> GameLoadingView::weightOf(GameLoadingTaskType taskType) const {
    auto it = _subProgDict.find(taskType);
    return it == _subProgDict.end() ? std::nullopt : std::optional<float>(it->second);
}

std::optional<float> GameLoadingView::progressOf(GameLoadingTaskType taskType) const {
    auto it = _curSubProgDict.find(taskType);
    return it == _curSubProgDict.end() ? std::nullopt : std::optional<float>(it->second);
}

void GameLoadingView::OnTaskProgUpdated(GameLoadingTaskType taskType, float progress) {
    SetTaskProg(taskType, progress);
}

void GameLoadingView::SetTaskProg(GameLoadingTaskType taskType, float progress) {
    auto it = _curSubProgDict.find(taskType);
    if (it == _curSubProgDict.end()) return;
    it->second = progress;
    UpdateTotalProgress(taskType, progress);
}

void GameLoadingView::UpdateTotalProgress(GameLoadingTaskType curTaskType, float curTaskProg) {
    float total = 0;
    // With weights 0.2 and 0.8 and progress 1 and 0.5, the total is 0.2 + 0.4 = 0.6. The reporting
    // task affects only the log and the description.
    for (const auto& [task, weight] : _subProgDict) total += weight * _curSubProgDict.at(task);
    VLogger::Info(Tessel::Format("【GameLoading】任务：{0}，进度：{1}，总进度：{2}",
                                 {std::string(TaskName(curTaskType)), curTaskProg, total}));
    SetProgress(total, curTaskType);
}

// Returns a key for the text lookup, not the text itself. Several tasks share a key, so the
// description stays the same while loading passes from one to the next.
std::string GameLoadingView::ToTaskProgDesc(GameLoadingTaskType taskType) {
    switch (taskType) {
        case GameLoadingTaskType::GameUpdate:
            return "UpdateGame";
        case GameLoadingTaskType::ResVarFile:
        case GameLoadingTaskType::ResDepFile:
        case GameLoadingTaskType::ShaderList:
        case GameLoadingTaskType::GameCritRes:
        case GameLoadingTaskType::GameInit:
            return "InitGame";
        case GameLoadingTaskType::Login:
            return "Login";
        case GameLoadingTaskType::ConnectToServer:
            return "Connecting";
        case GameLoadingTaskType::ResPreloadForCreateRole:
        case GameLoadingTaskType::GameScenePreload:
            return "PrepareRes";
        case GameLoadingTaskType::GameScene:
            return "EnterScene";
        case GameLoadingTaskType::ChangeRoles:
            return "ChangeRole";
        case GameLoadingTaskType::DLCUpdate:
            return "UpdateExtraRes";
        default:
            return "";
    }
}

void GameLoadingView::SetProgress(float p, GameLoadingTaskType t) {
    const std::string key = ToTaskProgDesc(t);
    // An empty key is not looked up; the text is then just a space and the percentage.
    const std::string desc = key.empty() ? std::string() : Plugins::Common::BVHelper::I18NGetContent(key);
    // The nearest whole percentage of the 32-bit product, halves to the even neighbour; a total that
    // is not a number shows 0.
    const float scaled = p * 100.0f;
    // A total of 0.125 gives 12.5 and shows as 12%, while 0.456 shows as 46%. Infinity counts as 0
    // too, since it has no integer value to convert to.
    const double percent = std::isfinite(scaled) ? std::nearbyint(static_cast<double>(scaled)) : 0;
    ShowTotal(p, desc + " " + std::to_string(static_cast<long long>(percent)) + "%");
}

void GameLoadingView::SetProgress(float p, const std::string& value) {
    ShowTotal(p, value);  // the caller's text as it is
}

// The numeric forms of SetProgress end here. _progress must be set before _CheckAuto, which
// decides by it, and the bar and text are up to date before the view may be hidden.
void GameLoadingView::ShowTotal(float p, const std::string& content) {
    _progress = p;
    SetSliderValue(p);
    SetProgress(content);
    _CheckAuto();
}

// Changes the text alone; the total and the visibility are left as they are.
void GameLoadingView::SetProgress(const std::string& value) {
    _progressContent = value;
    SetProgressText(value);
}

void GameLoadingView::SetProgressText(const std::string& text) {
    if (auto* label = _progInfoText.Get()) label->set_text(text);
}

void GameLoadingView::SetSliderValue(float value) {
    if (auto* slider = _progSlider.Get()) slider->set_value(value);
}

void GameLoadingView::_CheckAuto() {
    if (!_isAutoShowHide) return;
    // Sums of float weights may miss 1 by a little, so a total of 0.9995 counts as complete while
    // 0.998 does not.
    if (std::fabs(1 - _progress) < 0.001f) {
        // Taken out first because StopAll clears the field, which also means it runs only once.
        // StopAll comes before the call, so it cannot end a routine that the callback starts.
        Action callback = std::move(_autoHideCallback);
        _autoHideCallback = nullptr;
        StopAll();
        if (callback) callback();
        SetActive(false, false);
    } else {
        SetActive(true, false);
    }
}

void GameLoadingView::SetActive(bool isActive, bool at_once) {
    // Recorded even when no view is bound; UpdateViewGO applies it once there is one.
    _isActive = isActive;
    auto* view = _viewGO.Get();
    if (!view || view->activeSelf() == isActive) return;
    _autoHideCallback = nullptr;
    if (!isActive && _delayDisapperTime > 0 && !at_once) {
        // A further request to hide during the wait keeps the first timer instead of starting the
        // delay again.
        if (_delayDisapper.running()) return;
        _delayDisapper = CoroutineHelper::Instance().StartCoroutine(_DelayDisappear(_delayDisapperTime));
        return;
    }
    // Ends a pending delayed hide, so that it cannot fire after this immediate switch.
    EndDisappear();
    view->SetActive(isActive);
}

void GameLoadingView::EndDisappear() {
    Stop(_delayDisapper);
}

Tessel::Routine GameLoadingView::_DelayDisappear(float time) {
    Tessel::Seconds wait(time);
    co_await wait;
    // Let SetActive stop a finished routine harmlessly: it is no longer running.
    _delayDisapper = {};
    // Passing true for at_once matters: with false, SetActive would start another delay each time
    // and the view would never go.
    SetActive(false, true);
}

void GameLoadingView::SetNotice(const std::string& content) {
    // Without this the running rotation would overwrite the new text at its next change.
    EndDelayTimeChange();
    _noticeContent = content;
    if (auto* text = _noticeText.Get()) text->set_text(content);
}

void GameLoadingView::SetVersion(const std::string& content) {
    _versionContent = content;
    if (auto* text = _versionText.Get()) text->set_text(content);
}

void GameLoadingView::SetShowNoticeState(bool isShow) {
    // Switches the notice and the version text together. Hiding them also ends a rotation of
    // notices, which checks the flag after each wait.
    if (auto* text = _noticeText.Get()) text->set_enabled(isShow);
    if (auto* text = _versionText.Get()) text->set_enabled(isShow);
}

bool GameLoadingView::IsShowNotice() const {
    auto* text = _noticeText.Get();
    return text && text->enabled();
}

void GameLoadingView::SetShowBG(bool isShow) {
    if (auto* bg = _viewBGGO.Get()) bg->SetActive(isShow);
}

void GameLoadingView::SetBGImgAlpha(float a) {
    auto* bg = _viewBGGO.Get();
    auto* image = bg ? bg->GetComponent<Tessel::Image>() : nullptr;
    if (!image) return;
    // The colour is read, changed and written back whole, so only its alpha differs afterwards.
    Tessel::Color c = image->color();
    c.a = a;
    image->set_color(c);
}

// Adds speed to the task's progress once per waitTime seconds, for time seconds in all. With time
// 2, speed 0.1 and waitTime 0.5 that is four steps, or 0.4. Only one such routine runs at a time;
// a new call ends the previous one.
void GameLoadingView::SmoothLoading(GameLoadingTaskType taskType, float time, float speed, float waitTime) {
    EndSmoothLoading();
    _loadingCor = CoroutineHelper::Instance().StartCoroutine(_SmoothLoad(taskType, time, speed, waitTime));
}

void GameLoadingView::EndSmoothLoading() {
    Stop(_loadingCor);
}

Tessel::Routine GameLoadingView::_SmoothLoad(GameLoadingTaskType taskType, float time, float speed, float waitTime) {
    if (!_curSubProgDict.contains(taskType)) co_return;
    const float start = Tessel::Clock::Instance().unscaledTime();
    // Steps applied so far. Comparing it with the number due by the clock lets a slow frame catch
    // up: after 1 step with 4 due, three are added at once.
    std::int64_t steps = 0;
    // Adds the steps due by `n`; true once the task is complete.
    // A phase registered meanwhile may not list the task: the routine then stops, as any report of
    // a task outside the phase is ignored.
    auto advance = [&](std::int64_t n) {
        if (steps >= n) return false;
        const auto found = _curSubProgDict.find(taskType);
        if (found == _curSubProgDict.end()) return true;
        float& progress = found->second;
        progress += speed * static_cast<float>(n - steps);
        steps = n;
        if (progress > 1) {
            // Nothing may use the reference after UpdateTotalProgress. That call can complete the
            // total and run the hide callback, which may register a new phase and clear the map.
            progress = 1;
            UpdateTotalProgress(taskType, 1);
            return true;
        }
        UpdateTotalProgress(taskType, progress);
        return false;
    };
    bool full = false;
    // A wait of no time would never let the clock move: one step a frame then.
    const float step = waitTime > 0 ? waitTime : 1e-6f;
    while (!full && Tessel::Clock::Instance().unscaledTime() - start < time) {
        const auto n = static_cast<std::int64_t>(std::floor((Tessel::Clock::Instance().unscaledTime() - start) / step));
        full = advance(n);
        if (full) break;
        Tessel::Seconds wait(waitTime);
        co_await wait;
    }
    // Makes up the steps a long frame left out, but only those that fit into time. With time 1 and
    // waitTime 0.3, checks at 0.6 and then 1.1 have applied two steps, and the third is added
    // here.
    if (!full && _curSubProgDict.contains(taskType)) advance(static_cast<std::int64_t>(std::floor(time / step)));
    Tessel::NextFrame frame;
    co_await frame;
}

void GameLoadingView::DelayTimeChangeNotice(const std::vector<std::string>& noticeList, float delayTime) {
    // An empty list would leave the random choice nothing to pick.
    if (noticeList.empty()) throw Tessel::ArgumentError("DelayTimeChangeNotice needs at least one notice");
    EndDelayTimeChange();
    _changeNotice = CoroutineHelper::Instance().StartCoroutine(_DelayTimeChange(noticeList, delayTime));
}

void GameLoadingView::EndDelayTimeChange() {
    Stop(_changeNotice);
}

// Takes the list by value because the routine outlives the call that started it.
Tessel::Routine GameLoadingView::_DelayTimeChange(std::vector<std::string> noticeList, float delayTime) {
    // Checked again after every wait, since the view may have been unbound or hidden meanwhile.
    // _isActive turns false as soon as hiding is requested, so the rotation ends even while a
    // delayed hide is pending. The same notice can come up twice in a row.
    while (_noticeText && _noticeText->enabled() && _isActive) {
        const auto r = Tessel::Random::Instance().Range(0, static_cast<std::int32_t>(noticeList.size()));
        _noticeContent = noticeList[static_cast<std::size_t>(r)];
        _noticeText->set_text(_noticeContent);
        Tessel::Seconds wait(delayTime);
        co_await wait;
    }
    Tessel::NextFrame frame;
    co_await frame;
}

void GameLoadingView::StopAll() {
    EndDelayTimeChange();
    // A pending delayed hide is carried out now rather than dropped, so stopping does not leave
    // the view on screen.
    if (_delayDisapper.running()) {
        EndDisappear();
        SetActive(false, true);
    }
    EndDisappear();
    EndSmoothLoading();
    _autoHideCallback = nullptr;
}

void GameLoadingView::SetViewGO(Tessel::SceneObject* viewGO, Tessel::SceneObject* viewBGGO) {
    // Unbinds the view but keeps the texts, total and visibility for the next one.
    if (!viewGO || !Tessel::Ref<Tessel::SceneObject>(viewGO)) {
        _viewGO = nullptr;
        _viewBGGO = nullptr;
        _progSlider = nullptr;
        _progInfoText = nullptr;
        _noticeText = nullptr;
        _versionText = nullptr;
        return;
    }
    _viewGO = viewGO;
    _viewBGGO = viewBGGO;
    _progSlider = UGUITools::GetChildComponent<Tessel::Slider>(viewGO, "SldLoading");
    // A view without its bar still shows its texts; the bar's updates are skipped.
    if (!_progSlider) VLogger::Error(Tessel::Format("loading view {0} has no bar SldLoading", {viewGO->name()}));
    // These are found by their paths below the view, so renaming the objects there breaks the
    // link. The setters then skip the missing text without logging.
    _progInfoText = UGUITools::GetChildComponent<Tessel::Text>(viewGO, "SldLoading/Text");
    _noticeText = UGUITools::GetChildComponent<Tessel::Text>(viewGO, "NoticePanel/Text");
    _versionText = UGUITools::GetChildComponent<Tessel::Text>(viewGO, "TextVersion");
    UpdateViewGO();
    auto addCanvas = [](Tessel::SceneObject* go, std::int32_t order) {
        // Reuses a component that is already there, so binding the same view again does not add
        // another.
        auto* depth = go->GetComponent<CanvasDepth>();
        if (!depth) depth = go->AddComponent<CanvasDepth>();
        depth->SetLayerAndOrder("TopLayer", order, true);
    };
    addCanvas(viewGO, 0);
    if (auto* slider = _progSlider.Get()) addCanvas(slider->sceneObject(), 1);
}

void GameLoadingView::UpdateViewGO() {
    SetSliderValue(_progress);
    SetProgressText(_progressContent);
    if (auto* text = _noticeText.Get()) text->set_text(_noticeContent);
    if (auto* text = _versionText.Get()) text->set_text(_versionContent);
    // Goes through the usual delay: a newly bound view that should be hidden may stay visible for
    // _delayDisapperTime first.
    SetActive(_isActive, false);
}

namespace {

/// Missing arrays register nothing.
void SetTaskProgressesFromArrays(GameLoadingView& view,
                                 const std::optional<std::vector<GameLoadingTaskType>>& subTaskTypeList,
                                 const std::optional<std::vector<float>>& subProgList) {
    if (subTaskTypeList && subProgList) view.SetTaskProgresses(*subTaskTypeList, *subProgList);
}

/// The scripts' form: tasks first, then as many weights; an odd last element is ignored, and a
/// missing list registers nothing.
void SetTaskProgressesFromList(GameLoadingView& view, const std::optional<std::vector<Tessel::Variant>>& list) {
    if (!list) return;
    const std::vector<Tessel::Variant>& l = *list;
    // Tasks fill the first half and weights the second: Login, GameScene, 0.4, 0.6 gives a half of
    // 2 and pairs Login with 0.4. A fifth element would be left out.
    const std::size_t half = l.size() / 2;
    if (half == 0) return;
    std::vector<GameLoadingTaskType> tasks;
    std::vector<float> weights;
    for (std::size_t i = 0; i < half; ++i) {
        // Everything is collected before the view is touched, so an element refused here leaves
        // the current phase intact. The message numbers elements from 1.
        if (l[i].type() != Tessel::Variant::Type::Int)
            throw Tessel::ArgumentError(Tessel::Format("SetTaskProgresses: element {0} is not a task", {i + 1}));
        tasks.push_back(static_cast<GameLoadingTaskType>(l[i].AsInt()));
    }
    for (std::size_t i = half; i < 2 * half; ++i) weights.push_back(static_cast<float>(l[i].AsFloat()));
    view.SetTaskProgresses(tasks, weights);
}

}  // namespace

void DescribeGameLoadingView(Tessel::TypeRegistry& types) {
    auto e = types.Enum<GameLoadingTaskType>("Vesk.VeskEngine.UI.GameLoadingTaskType");
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kTaskNames)); ++i)
        e.Value(std::string(kTaskNames[i]), static_cast<GameLoadingTaskType>(i));
    using V = GameLoadingView;
    using SetTyped = void (V::*)(float, GameLoadingTaskType);
    using SetText = void (V::*)(float, const std::string&);
    using SetOnly = void (V::*)(const std::string&);
    // SetProgress is overloaded, so each cast below picks the form to register; the bare name
    // would be ambiguous.
    types.Class<V>("Vesk.VeskEngine.UI.GameLoadingView")
        .StaticProperty<&V::Instance>("Instance")
        .Property<&V::progress>("progress")
        .Property<&V::gameObject>("gameObject")
        .Property<&V::viewTransform>("viewTransform")
        .Property<&V::isAutoShowHide, &V::set_isAutoShowHide>("isAutoShowHide")
        .Property<&V::delayDisapperTime, &V::set_delayDisapperTime>("delayDisapperTime")
        .Property<&V::showSortIndex, &V::set_showSortIndex>("__showSortIndex")
        .Method<&V::Init>("Init")
        .Method<&V::SetViewGO>("SetViewGO")
        // The list form first: a single argument, nil too, is always the list.
        .Method<&SetTaskProgressesFromList>("SetTaskProgresses")
        .Method<&SetTaskProgressesFromArrays>("SetTaskProgresses")
        .Method<&V::SetTaskProg>("SetTaskProg")
        .Method<static_cast<SetTyped>(&V::SetProgress)>("SetProgress")
        .Method<static_cast<SetText>(&V::SetProgress)>("SetProgress")
        .Method<static_cast<SetOnly>(&V::SetProgress)>("SetProgress")
        .Method<&V::SetActive>("SetActive")
        .Method<&V::SetNotice>("SetNotice")
        .Method<&V::SetVersion>("SetVersion")
        .Method<&V::SetShowNoticeState>("SetShowNoticeState")
        .Method<&V::IsShowNotice>("IsShowNotice")
        .Method<&V::SetShowBG>("SetShowBG")
        .Method<&V::SetBGImgAlpha>("SetBGImgAlpha")
        .Method<&V::SmoothLoading>("SmoothLoading")
        .Method<&V::EndSmoothLoading>("EndSmoothLoading")
        .Method<&V::DelayTimeChangeNotice>("DelayTimeChangeNotice")
        .Method<&V::EndDelayTimeChange>("EndDelayTimeChange")
        .Method<&V::SetAutoHideCallback>("SetAutoHideCallback")
        .Method<&V::StopAll>("StopAll");
}

}  // namespace Vesk::VeskEngine::UI
