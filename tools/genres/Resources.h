// The binary forms of the program's Windows resources, built from the same
// template and icon data that the Linux host uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DialogTemplate;
struct IconImage;

// Resource types and the language of every resource of the program.
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kRtManifest = 24;
constexpr uint16_t kLangJapanese = 0x0411;

// DLGTEMPLATEEX or DLGTEMPLATE with its items.
std::vector<uint8_t> DialogResource(const DialogTemplate& dialog);

// One icon image: BITMAPINFOHEADER, 16-colour palette, 4-bit colour bits and
// the 1-bit AND mask, both bottom-up.
std::vector<uint8_t> IconImageResource(const IconImage& image);

// The icon group IDI_MAIN, naming its images by resource ids firstId, firstId+1, ...
std::vector<uint8_t> GroupIconResource(const IconImage* images, int count, uint16_t firstId);

// The same images as an .ico file.
std::vector<uint8_t> IconFile(const IconImage* images, int count);

// VS_VERSIONINFO: the project's version (ZEV_VERSION_*), string table 041104B0.
std::vector<uint8_t> VersionResource();

// The whole compiled resource file (.res): dialogs, icons, version, manifest.
std::vector<uint8_t> ResourceFile(const std::string& manifest);
