// The ranking screen: the local best five on the board, and, while the ranking event
// runs (February to May 2002), the best score sent to the ranking server.
#pragma once

#include <cstdint>

#include "engine/graphics/ButtonGraphic.h"
#include "engine/graphics/GDIGraphic.h"
#include "platform/codepage.h"
#include "screens/ScreenPattern.h"

// The message dialog's layout, text (UTF-8) and code page for an event of the screen.
struct KRRANKMESSAGE {
    uint16_t wLayout;  // 0: nothing is shown
    const char* lpszText;
    platform::CodePage cp;
};
enum class KRRankNotice : uint8_t { Closed, Busy };
KRRANKMESSAGE KRRankingNotice(KRRankNotice notice);
KRRANKMESSAGE KRRankingStatusMessage(int32_t status);
// The open mark: sending is offered in February to May 2002, when the network starts.
bool KRRankingOpen(int year, int month, bool networkStarted);

class CRanking : public CScreenPattern {
public:
    static constexpr int32_t kTaskId = 23;
    static constexpr int32_t kMusicTrack = 38;
    enum : int32_t { BTN_SEND = 1, BTN_BACK = 2 };

    CRanking();
    int OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnReceiveEvent(KREVENT event) override;
    void OnRButtonUp(KRWPARAM wParam, int x, int y) override;
    void OnRelease() override;

    CGDIGraphic m_Board;
    CButtonGraphic m_Send;
    CButtonGraphic m_Back;
    int32_t m_bOpen = 0;

    static void Register();

protected:
    void _DrawBoard();
    void _Send();
    void _Back();
    // Shows the message dialog modally on the main window.
    virtual void _ShowMessage(const KRRANKMESSAGE& message);
    // The entry dialog: true when the player pressed its send button.
    virtual bool _AskEntry();
    // The address the request goes to (host and script path) and the port.
    virtual std::string _ServerAddress() const;
    virtual uint16_t _ServerPort() const;
};
