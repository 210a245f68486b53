#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"
#include "ui/GameLoadingTaskType.h"

namespace Tessel {
class SceneObject;
class Slider;
class Text;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// The loading screen: a bar with its percentage, a notice line, a version line and a background.
/// What loads is a phase of weighted tasks; each task's progress (0..1) comes by SetTaskProg or the
/// event GameLoadingEvent::TaskProgUpdated, and the bar shows the weighted sum, not divided by the
/// weights' total. The model outlives any view: it keeps progress, texts and visibility and applies
/// them to a view when one is bound (SetViewGO), through the children "SldLoading",
/// "SldLoading/Text", "NoticePanel/Text" and "TextVersion". Timed activities (a delayed hide, the
/// notice rotation, fake progress for slow tasks) run on the shared routine host, one of each kind
/// at a time. Main thread only.
class GameLoadingView : public std::enable_shared_from_this<GameLoadingView> {
public:
    using Action = Tessel::Delegate<void()>;

    static const std::shared_ptr<GameLoadingView>& Instance();

    float progress() const { return _progress; }
    Tessel::SceneObject* gameObject() const { return _viewGO.Get(); }
    Tessel::Transform* viewTransform() const;
    bool isAutoShowHide() const { return _isAutoShowHide; }
    void set_isAutoShowHide(bool value);
    float delayDisapperTime() const { return _delayDisapperTime; }
    void set_delayDisapperTime(float value) { _delayDisapperTime = value; }
    double showSortIndex() const { return __showSortIndex; }
    void set_showSortIndex(double value) { __showSortIndex = value; }
    bool isActive() const { return _isActive; }
    const std::string& progressContent() const { return _progressContent; }
    const std::string& noticeContent() const { return _noticeContent; }
    const std::string& versionContent() const { return _versionContent; }

    /// Listens to the progress event; each call adds one more listener.
    void Init();
    void SetViewGO(Tessel::SceneObject* viewGO, Tessel::SceneObject* viewBGGO);
    /// Registers a phase; the shown total stays until its first report.
    void SetTaskProgresses(const std::vector<GameLoadingTaskType>& subTaskTypeList,
                           const std::vector<float>& subProgList);
    void SetTaskProg(GameLoadingTaskType taskType, float progress);
    void SetProgress(float p, GameLoadingTaskType t);
    void SetProgress(float p, const std::string& value);
    void SetProgress(const std::string& value);
    void SetActive(bool isActive, bool at_once);
    void SetNotice(const std::string& content);
    void SetVersion(const std::string& content);
    void SetShowNoticeState(bool isShow);
    bool IsShowNotice() const;
    void SetShowBG(bool isShow);
    void SetBGImgAlpha(float a);
    void SmoothLoading(GameLoadingTaskType taskType, float time, float speed, float waitTime);
    void EndSmoothLoading();
    void DelayTimeChangeNotice(const std::vector<std::string>& noticeList, float delayTime);
    void EndDelayTimeChange();
    void SetAutoHideCallback(Action autoHideCallback) { _autoHideCallback = std::move(autoHideCallback); }
    void StopAll();

    /// The launcher-text key of a task's description; empty for none.
    static std::string ToTaskProgDesc(GameLoadingTaskType taskType);
    /// The weight of a task in the current phase, or none.
    std::optional<float> weightOf(GameLoadingTaskType taskType) const;
    std::optional<float> progressOf(GameLoadingTaskType taskType) const;

    void OnTaskProgUpdated(GameLoadingTaskType taskType, float progress);

private:
    GameLoadingView() = default;
    void UpdateTotalProgress(GameLoadingTaskType curTaskType, float curTaskProg);
    void _CheckAuto();
    /// Shows a total with its text, then runs the auto check.
    void ShowTotal(float p, const std::string& content);
    void UpdateViewGO();
    void SetSliderValue(float value);
    void SetProgressText(const std::string& text);
    void EndDisappear();
    Tessel::Routine _SmoothLoad(GameLoadingTaskType taskType, float time, float speed, float waitTime);
    Tessel::Routine _DelayTimeChange(std::vector<std::string> noticeList, float delayTime);
    Tessel::Routine _DelayDisappear(float time);

    float _progress = 0;
    std::string _progressContent;
    std::string _noticeContent;
    std::string _versionContent;
    bool _isActive = true;
    double __showSortIndex = 0;
    bool _isAutoShowHide = false;
    std::map<GameLoadingTaskType, float> _subProgDict;
    std::map<GameLoadingTaskType, float> _curSubProgDict;
    Tessel::Ref<Tessel::SceneObject> _viewGO;
    Tessel::Ref<Tessel::SceneObject> _viewBGGO;
    Tessel::Ref<Tessel::Slider> _progSlider;
    Tessel::Ref<Tessel::Text> _progInfoText;
    Tessel::Ref<Tessel::Text> _noticeText;
    Tessel::Ref<Tessel::Text> _versionText;
    Action _autoHideCallback;
    Tessel::RoutineHandle _loadingCor;
    Tessel::RoutineHandle _changeNotice;
    Tessel::RoutineHandle _delayDisapper;
    float _delayDisapperTime = 0;
};

std::string_view TaskName(GameLoadingTaskType taskType);

void DescribeGameLoadingView(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
