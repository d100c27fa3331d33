// The door driver's one session record and its table of replaceable
// procedures, with the outcome codes kept in the record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/keydecoder.h"

// What the caller's terminal understands: the values of GraphicsMode and the
// display kinds of a file. The mode stays a plain byte because the drop file
// writes its number straight in, and a number above these chooses nothing.
enum GraphicsModeValue : uint8_t {
    GraphicsPlain = 0,
    GraphicsAnsi = 1,
    GraphicsAvatar = 2,
    GraphicsRip = 3,
};

struct DoorSessionRecord {
    std::string UserName;            // capacity 35
    std::string UserAlias;           // capacity 35
    std::string BbsName;             // capacity 35
    std::string SysOpName = "SysOp"; // capacity 35
    uint8_t GraphicsMode = GraphicsPlain;
    int32_t SecondsLeft = 0;
    int32_t LastClock = 0;
    int32_t IdleSeconds = 0;
    uint8_t Multitasker = 0;         // 0 none, 1 DESQview, 2 OS/2, 3 Windows
    uint8_t SavedCursorX = 1;
    uint8_t SavedCursorY = 1;
    uint8_t LastForeground = 0;
    uint8_t LastBackground = 0;
    bool KeepLocalColour = true;
    uint8_t EchoChar = 0;
    uint8_t BarAttr = 27;
    uint8_t LabelAttr = 25;
    uint8_t TimeLeftAttr = 27;
    uint8_t TimeUpAttr = 28;
    uint8_t IdleAttr = 27;
    uint8_t IdleWarnAttr = 154;
    uint8_t UserNameAttr = 30;
    uint8_t AliasAttr = 31;
    uint8_t LineAttr = 25;
    uint8_t MultitaskerAttr = 25;
    uint8_t GraphicsAttr = 25;
    bool MonoDisplay = false;
    bool LocalBells = true;
    bool ReleaseSlices = true;
    bool LocalInput = true;
    bool RemoteInput = true;
    bool LocalEcho = true;
    bool RemoteOutput = true;
    bool BoldOn = false;
    bool BlinkOn = false;
    bool WaitForKey = true;
    bool ClockRunning = true;
    uint16_t InactivityLimit = 180;
    bool MinuteWarned = false;
    bool InactivityWarned = false;
    uint8_t DrawnStatusBarLine = 0;
    uint8_t ReservedLines = 1;
    uint8_t StatusBarLine = 25;
    uint8_t ExitCode = 0;
    std::string AllowedChars;        // capacity 255; default set by InitDoorDriver
    uint8_t StatusCode = 0;
    bool Initialised = false;
    int32_t ComPort = 0;
    int32_t BaudRate = 0;
    std::string FossilIdent;         // capacity 80
    bool Online = false;
    // The caller's keys on their way in: the line's key sequences decoded,
    // the keys not yet taken, and where an extended key's two values stand.
    KeyDecoder CallerDecoder{KeyDecoder::Source::Line};
    std::string CallerKeys;
    bool CallerScanDue = false;   // the scan code of the caller's extended key is next
    bool CallerScanTaken = false; // the key taken last was such a scan code
    // The descriptor at which the BBS left the caller's socket open in the
    // door (DOOR32.SYS line 2); -1 when the drop file names none.
    int32_t HandedOverLine = -1;
};

struct DoorHooksTable {
    std::function<uint8_t(uint8_t)> LocalKeyFilter;
    std::function<uint8_t(uint8_t)> RemoteKeyFilter;
    std::function<void()> OnLastMinute;
    std::function<void()> OnCarrierLost;
    std::function<void()> OnInactivity;
    std::function<void()> OnTimeUp;
    std::function<void()> OnSessionEnd;
    std::function<void()> OnSessionOpen;
    std::function<std::string(std::string)> LineFilter;
};

extern DoorSessionRecord DoorSession;
extern DoorHooksTable DoorHooks;

// Outcome codes kept in DoorSession.StatusCode.
constexpr uint8_t StatusOk = 0;
constexpr uint8_t StatusNotOpen = 1;
constexpr uint8_t StatusNoFossil = 2;
constexpr uint8_t StatusFileNotOpened = 9;
constexpr uint8_t StatusPlainText = 10;
constexpr uint8_t StatusBadDirection = 11;

// The FOSSIL port number for every link call.
int FossilPort();
