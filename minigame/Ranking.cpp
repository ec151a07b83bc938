/*
 * Draws the five best scores as digit pictures and sends the top score to the ranking server. A
 * click on the send button checks that the ranking is open and the client idle, asks for the entry
 * and starts a request on the client from GetRankingClient. The request does not block the screen:
 * OnFrame polls for its result, stores the returned identifier and shows a message. While a
 * request runs, the screen cannot be left by button or right click.
 */
#include "minigame/Ranking.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/audio/AudioManager.h"
#include "engine/config/ranking.h"
#include "engine/core/TaskFactory.h"
#include "engine/data/GameData.h"
#include "engine/dialogs/MessageDialogs.h"
#include "engine/graphics/GDIScreenManager.h"
#include "minigame/RankingClient.h"
#include "platform/clock.h"
#include "platform/net.h"

namespace {

using platform::CodePage;

struct BoardRow {
    const char* lpszFormat;  // the digit's picture
    int32_t base, y;
    // Distance of each of the eight digit places from base. The first is negative, so base marks
    // the second place: on the top row the places start at 136 - 56 = 80, then 136, then 207.
    const int32_t* offsets;
};
constexpr int32_t kLargeOffsets[8] = {-56, 0, 71, 127, 183, 252, 308, 364};
constexpr int32_t kSmallOffsets[8] = {-30, 0, 37, 67, 97, 135, 165, 195};
constexpr BoardRow kRows[5] = {
    {"mg_rank_num%1ldl%s", 136, 122, kLargeOffsets}, {"mg_rank_num%1lds%s", 108, 227, kSmallOffsets},
    {"mg_rank_num%1lds%s", 190, 288, kSmallOffsets}, {"mg_rank_num%1lds%s", 271, 348, kSmallOffsets},
    {"mg_rank_num%1lds%s", 353, 409, kSmallOffsets},
};
// Eight digit places: the board shows 0 to 99,999,999.
constexpr int32_t kBoardMax = 99999999;

}  // namespace

// The texts are UTF-8 in the source, and each message names the code page it is converted to for
// display, since some are Chinese and some Japanese.
KRRANKMESSAGE KRRankingNotice(KRRankNotice notice) {
    if (notice == KRRankNotice::Closed) return {125, "排行榜活动已结束。", CodePage::CP936};
    return {128, "\nただいまランキングデータ送信中です。\n\nしばらくお待ちください。", CodePage::CP932};
}

// A layout of 0 with a null text means there is nothing to show; OnFrame tests the layout before
// it opens a dialog.
KRRANKMESSAGE KRRankingStatusMessage(int32_t status) {
    switch (status) {
    case KRRANK_SENT:
        return {127, "\nランキングデータの送信を完了しました。\n\nランキングは下記ホームページで発表しています。",
                CodePage::CP932};
    case KRRANK_NO_SOCKET:
        return {128, "\n\nソケットの作成に失敗しました", CodePage::CP932};
    case KRRANK_NO_HOST:
        return {128, "无法检测到主机。\n\n可能未连接到网络。\n\n如未连接请连接网络后重试。", CodePage::CP936};
    case KRRANK_NO_CONNECT:
        return {128, "\n\nホストに接続できませんでした。", CodePage::CP932};
    case KRRANK_BAD_REPLY:
        return {128, "\nランキングデータの送信に失敗しました。\n\nお手数ですがもう一度送信してください。",
                CodePage::CP932};
    case KRRANK_NO_SHUTDOWN:
        return {128, "\n\nソケットをシャットダウンできませんでした。", CodePage::CP932};
    case KRRANK_NO_CLOSE:
        return {128, "\n\nソケットを削除できません。", CodePage::CP932};
    case KRRANK_INVALID:
        return {128, "\n\n不正なデータが送信されたため、ランキングに登録できません。", CodePage::CP932};
    case KRRANK_DUPLICATE:
        return {128, "\n登録するユーザー名が重複しています。\n\n登録するユーザー名を変更して再度送信してください。",
                CodePage::CP932};
    case KRRANK_OUTDATED:
        return {128,
                "\n申し訳ございませんが、データ形式が変更になりましたので\n"
                "アップデートファイルをホームページからダウンロードして当ててください。",
                CodePage::CP932};
    default:
        return {0, nullptr, CodePage::CP932};
    }
}

// Both end months count as open, and without a started network the ranking is treated as closed.
bool KRRankingOpen(int year, int month, bool networkStarted) {
    return networkStarted && year == 2002 && month >= 2 && month <= 5;
}

CRanking::CRanking() { GetRankingClient().Reset(); }

void CRanking::_DrawBoard() {
    m_Board.Load("mg_ranking_bg.cgf");
    for (int rank = 1; rank <= 5; ++rank) {
        const BoardRow& row = kRows[rank - 1];
        // The stored record stays as it is; the board shows what its places can hold.
        const long score = m_lpData ? std::clamp<int32_t>(m_lpData->GamGetHighScore(rank), 0, kBoardMax) : 0;
        char text[16];
        // Padding to eight characters ties each character to a place: 1234567 becomes a blank and
        // seven digits, so place 0 stays empty and the 1 stands at base.
        std::snprintf(text, sizeof text, "%8ld", score);
        for (int i = 0; i < 8 && text[i]; ++i) {
            if (text[i] < '0' || text[i] > '9') continue;
            char name[32];
            // The format takes a long and the extension, in that order; a 7 on the top row gives
            // mg_rank_num7l.cgf.
            std::snprintf(name, sizeof name, row.lpszFormat, long(text[i] - '0'), ".cgf");
            CGDIGraphic digit;
            // A picture that fails to load leaves its place empty, and the other digits are still
            // drawn.
            if (!digit.Load(name)) continue;
            const auto& rc = digit.m_rcSrc;
            m_Board.AlphaBlt(row.base + row.offsets[i], row.y, &digit, rc.left, rc.top, rc.right, rc.bottom);
        }
    }
    _DrawBackground(m_Board);
}

int CRanking::OnCreate() {
    _DrawBoard();
    _AddButton(m_Send, BTN_SEND, "mg_ranking_send.cgf", 488, 225);
    _AddButton(m_Back, BTN_BACK, "mg_ranking_back.cgf", 0, 388);
    _StartFadeIn();
    m_bOpen = 0;
    const bool started = platform::net::Startup();
    const platform::LocalTime now = platform::GetLocalTime();
    // Decided once when the screen is created; _Send only reads the flag.
    m_bOpen = KRRankingOpen(now.year, now.month, started) ? 1 : 0;
    return 1;
}

void CRanking::OnStart() {
    _EnableButton(m_Send);
    _EnableButton(m_Back);
    if (m_lpAudioManager) m_lpAudioManager->PlayBGM(kMusicTrack);
}

// Does nothing until the client reports a finished request, then handles the result once.
void CRanking::OnFrame() {
    CRankingClient& client = GetRankingClient();
    if (!client.IsDone()) return;
    platform::Sleep(100);
    const int32_t status = client.Status();
    if (status == KRRANK_SENT && m_lpData) {
        KRCopyField(m_lpData->m_System.m_szRankId, client.ReturnedId().c_str());
        // Kept on disk at once: a lost identifier makes every later send a duplicate.
        m_lpData->SaveSystemFile();
    }
    const KRRANKMESSAGE message = KRRankingStatusMessage(status);
    // Clear comes before the modal dialog, so the result is already used up while the message is
    // open.
    client.Clear();
    if (message.wLayout) _ShowMessage(message);
}

// The closed and busy checks come before the entry dialog, so nobody fills it in for a request
// that cannot start.
void CRanking::_Send() {
    CRankingClient& client = GetRankingClient();
    if (!m_bOpen) return _ShowMessage(KRRankingNotice(KRRankNotice::Closed));
    if (client.IsRunning()) return _ShowMessage(KRRankingNotice(KRRankNotice::Busy));
    if (!_AskEntry() || !m_lpData) return;
    m_lpData->SaveSystemFile();
    const SYSTEMDATA& s = m_lpData->m_System;
    // The fields are fixed arrays; strnlen stops at the array's end when a full field has no
    // terminator.
    auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
    // The stored score is sent as it is; the limit of eight digits applies to the drawn board
    // only.
    const std::string request = KRRankingRequestAddress(
        _ServerAddress(), field(s.m_szRankName, sizeof s.m_szRankName), field(s.m_szRankMail, sizeof s.m_szRankMail),
        field(s.m_szRankId, sizeof s.m_szRankId), m_lpData->GamGetHighScore(1));
    client.Start(request, _ServerPort());
}

// Also used for the right click, so both ways out respect a running request. Result 20 equals
// CMiniGameMenu::kTaskId.
void CRanking::_Back() {
    if (GetRankingClient().IsRunning()) return _ShowMessage(KRRankingNotice(KRRankNotice::Busy));
    _PostResult(20, 2);
}

void CRanking::OnReceiveEvent(KREVENT event) {
    if (event.nCode != KRE_BUTTON_CLICK) return;
    if (event.nSender == BTN_SEND) _Send();
    if (event.nSender == BTN_BACK) _Back();
}

void CRanking::OnRButtonUp(KRWPARAM, int, int) { _Back(); }

void CRanking::OnRelease() {
    // Counterpart of the network startup in OnCreate.
    platform::net::Cleanup();
    m_Send.OnRelease();
    m_Back.OnRelease();
    m_Board.Release();
}

// Converts the text and passes the same code page to the dialog, so that text and display agree.
// Without game data there is no parent window, and the message is dropped.
void CRanking::_ShowMessage(const KRRANKMESSAGE& message) {
    if (!m_lpData) return;
    CMessageDlg dlg;
    const std::string text = platform::FromUtf8(message.lpszText, message.cp);
    dlg.SetMessage(message.wLayout, text.c_str(), message.cp);
    dlg.DoModal(m_lpData->m_hInstance, m_lpData->m_hWnd);
}

// Anything but OK counts as a refusal, and _Send then neither saves nor sends.
bool CRanking::_AskEntry() {
    if (!m_lpData) return false;
    CRankingEntryDlg dlg;
    return dlg.DoModal(m_lpData->m_hInstance, m_lpData->m_hWnd) == KR_ID_OK;
}

std::string CRanking::_ServerAddress() const {
    // Host and path are joined without a separator, so the constants themselves have to supply it.
    return std::string(krs::ranking::kServerHost) + krs::ranking::kScriptPath;
}

uint16_t CRanking::_ServerPort() const { return krs::ranking::kServerPort; }

void CRanking::Register() {
    GetTaskFactory().Register(krs::Game::Extended, kTaskId, [](int32_t) -> CKRTaskGroup* { return new CRanking; });
}
