#pragma once
// The export control's client wrapper: property puts and methods by dispatch identifier.
#include <cstdint>
#include <span>
#include <string>

#include "platform/dispatch/Interfaces.h"

namespace modules {

class CQvPack {
public:
    CQvPack() = default;
    ~CQvPack();
    CQvPack(const CQvPack&) = delete;
    CQvPack& operator=(const CQvPack&) = delete;

    // Creates the registered export control as a child of parent over rect (hidden); false
    // with a one-line reason.
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, std::string* error = nullptr);
    void Release();
    bool IsCreated() const { return control_ != nullptr; }
    platform::win::HWND Window() const;

    void SetTjmName(const std::string& path);
    void SetTpsName(const std::string& path);
    void SetPosX(long v);
    void SetPosY(long v);
    void SetSizeW(long v);
    void SetSizeH(long v);
    void SetControlStyle(bool v);
    void SetTextStyle(bool v);
    void SetBorderStyle(short v);
    void SetAutoPlay(long v);
    void SetAutoLoop(bool v);
    bool ExportHTML(const std::string& templateFile, const std::string& htmlFile, short copyFiles);
    bool PackCAB(const std::string& existingFile, const std::string& nameInCabinet, const std::string& cabinetFile);

    // The frame package's properties: the frame's files, its texts' font and colours, and
    // where the head sits in it.
    void SetContentName(const std::string& path);
    void SetRegionName(const std::string& path);
    void SetMaskName(const std::string& path);
    void SetImageType(const std::string& extension);
    void SetLink(const std::string& link);
    void SetFontName(const std::string& face);
    void SetFontSize(long v);
    void SetFontStyle(long v);
    void SetTransparent(bool v);
    void SetForeColor(uint32_t colour);
    void SetBackColor(uint32_t colour);
    void SetFPRotate(float v);
    void SetFPScale(float v);
    void SetFPTranslateX(float v);
    void SetFPTranslateY(float v);
    void SetPackType(short v);
    // The mail of a message (type 1 page as body, 2 page attached, 4 frame package), the
    // frame package and the preview page; true on success.
    bool SendMail(short type);
    bool ExportFrame(const std::string& path);
    bool ExportPreviewMail(short type, const std::string& path);

private:
    void Put(int id, const platform::dispatch::Variant& value);
    bool Method(int id, std::span<const platform::dispatch::Variant> args);

    platform::dispatch::IControlObject* control_ = nullptr;
};

}  // namespace modules
