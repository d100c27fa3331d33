// Display files: chosen by graphics mode, sent unchanged, drawn locally.
#pragma once

#include <cstdint>
#include <string>

void ShowFile(std::string baseName);
void ShowFileAs(const std::string& fileName, uint8_t kind);
void WriteAnsiPiece(const std::string& piece, int16_t lineEnds);
void WriteAvatarPiece(const std::string& piece, int16_t lineEnds);
void WriteRipPiece(const std::string& piece, int16_t lineEnds);
// Applies one number of an ANSI colour code to the colour being built.
void ApplyAnsiAttribute(uint8_t number, uint8_t& foreground, uint8_t& background);
