#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"
#include "launcher/DriverDownloadStatusUtil.h"

namespace Tessel {
class CanvasScaler;
class RectTransform;
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

/// The launcher: the one component of the scene "Driver" and the first game code that runs. It
/// copies its scene settings into the shared configuration, shows its loading view, reads the
/// launcher texts, the packaged URL list and (with update checking on) the remote configuration,
/// brings the launcher's own files up to date against the update server, asks the application
/// layer whether the application is ready and, on the answer, loads the start scene "UGameStart",
/// instantiates the start-up objects, adds the game's main component to the main camera's object
/// and removes itself at the end of that frame.
///
/// Every failed download, and a failed write of the server table, stops its step at a Retry and
/// Exit dialog; Retry repeats that one download. The first failure of the run switches to the
/// backup source when the URL list names one. Main thread only.
class Driver : public Tessel::Component {
public:
    using DownLoadTypeData = Vesk::Plugins::Utils::DriverDownloadStatusUtil::DownLoadTypeData;

    // Scene settings.
    std::string brookvaleName{"mmo"};
    std::string brookvaleMapContent{"cn"};
    std::string brookvaleCustomContent;
    std::string STARTGAME_NAME{"MMO.UMain"};
    bool isLoadDll = false;  // forced off: the game's code is always the one already present
    bool isCheckUpdate = true;
    bool isClearPersistentData = false;
    /// The launcher's canvas root, with a rectangle transform and a canvas scaler.
    Tessel::Ref<Tessel::SceneObject> uDriverRoot;

    static constexpr std::int32_t DOWNLOADTYPE_CONFIG = 0;
    static constexpr std::int32_t DOWNLOADTYPE_DRIVERVERSION = 1;
    static constexpr std::int32_t DOWNLOADTYPE_DRIVERRES = 2;
    /// The failure policy of each kind of launcher download, by the constants above.
    static const std::array<DownLoadTypeData, 3>& downloadTypeDataAry();

    /// The message of the application layer that answers "checkAppReady". Only the first answer
    /// hands over: a second one would add a second main object.
    void callback_checkAppReady(const std::string& data);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Tessel::Routine OnStart();
    Tessel::Routine ShowDriverLoadUI();
    Tessel::Routine HandleDrive();
    Tessel::Routine LoadUrlList();
    Tessel::Routine DownloadRemoteConfig();
    Tessel::Routine CheckAndHandleClearPersistentDataPath();
    Tessel::Routine HandleExtractDriverVerFileAndClearPersistentDataPath();
    Tessel::Routine DownloadDriverVersionFile();
    Tessel::Routine UpdateDriverReses(float baseProg, float updateProg);
    Tessel::Routine VerifyCritFiles();
    Tessel::Routine VerifyFileVersion(std::string filePath);
    /// After a failed check, ends the file's step so that the server table is fetched again;
    /// false, doing nothing, when the last attempt did not fail its check.
    bool DoubtTable(bool checkFailed, bool& stepDone);
    Tessel::Routine HandleDrive_Step2();
    Tessel::Routine GameStart();
    void UpdateCanvasScale();

    Tessel::Ref<Tessel::RectTransform> _uDriverRootTrans;
    Tessel::Ref<Tessel::CanvasScaler> _uDriverRootCanvasScaler;
    Tessel::Ref<Tessel::RectTransform> _preBGTrans;
    Tessel::Delegate<void()> _updateCanvasScale;  // the registered resize callback
    bool _handingOver = false;
    // A launcher file failed its check against the server table and Retry was chosen: the table
    // is fetched again and the files collected anew, since the table may be what was wrong.
    bool _tableInDoubt = false;
    bool _reloadBG = false;  // the loading background changed in a pass that did not finish
};

void DescribeDriver(Tessel::TypeRegistry& types);
