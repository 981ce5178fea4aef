#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exporters/rmbridge/RmBridgeApi.h"

class CRmBridgeBmpSource;
class CRmBridgeWaveSource;
namespace rmbe {
class BuildEngine;
}

// Encodes a RealMedia file from numbered BMP frames and a PCM WAV through the build engine.
// Before encoding it makes sure the engine's four library folders are registered and
// complete, installing the shipped folders into the common-files folder when needed.
// Progress and errors go to OnProgress and OnError, which the user of the class overrides.
class RMBRIDGE_API CRmBridge {
public:
    CRmBridge();
    CRmBridge(const CRmBridge&) = delete;
    CRmBridge& operator=(const CRmBridge&) = delete;
    virtual ~CRmBridge();

    virtual int OnProgress(int current, int total) = 0;
    virtual int OnError(int code) = 0;

    int SetDllCategoryPaths(const char* codecs, const char* common, const char* encSdk, const char* plugins);
    long Init(int setting1, int setting2, const int* audiences);
    int BmpSource(const char* frameTemplate, int frameRate, int frameCount);
    int WaveSource(const char* wav);
    int OutputFilename(const char* path);
    int Encode();

    long DoMetaInformation();
    long SetMetaStringValue(const char* name, const char* value);

    // The "FileVersion" text of a library file, or empty; tests put their own reader in.
    using VersionReader = std::function<std::string(const std::string& file)>;
    static void SetVersionReader(VersionReader reader);
    // The "name=folder" entries last handed to the engine.
    static std::vector<std::string> DllAccessPath();
    // The output as the engine got it (".rm").
    const std::string& Output() const { return m_strOutput; }
    const std::string& ErrorText() const { return m_strErrorText; }

    // The clip texts; the user fills them before Init.
    char m_szTitle[256] = {};
    char m_szAuthor[256] = {};
    char m_szCopyright[256] = {};

    // 1 when the shipped version is newer, -1 when older, 0 when equal or 1 when either
    // file has no version.
    int CheckVersion(const char* installed, const char* shipped);
    static int GetVersionCode(const std::string& text, int parts[8]);

private:
    static void EnsureLastSlash(std::string& path);
    static void RemoveLastSlash(std::string& path);
    int InstallReal(const char* category, const std::string& shipped, const char* subFolder);
    int CheckReal(const char* category, const std::string& shipped);
    int CheckNeedInstall();
    int DoInstall();

    std::unique_ptr<rmbe::BuildEngine> m_pEngine;
    bool m_bAudioPin = false, m_bVideoPin = false;
    int m_nSetting1 = 0, m_nSetting2 = 0;
    std::unique_ptr<CRmBridgeWaveSource> m_pWave;
    std::unique_ptr<CRmBridgeBmpSource> m_pBmp;
    std::string m_strOutput, m_strTemplate;
    int m_nFrameRate = 0, m_nFrameCount = 0;
    std::string m_strCodecs, m_strCommon, m_strEncSdk, m_strPlugins, m_strSpare;
    std::string m_strErrorText;
};
