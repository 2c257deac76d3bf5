// The SAPI stand-in through COM, where HFSpeech's flat interface hides what is tested.
#include <initguid.h>

#include <windows.h>
#include <sapi.h>

#include <gtest/gtest.h>

#include <string>

#include "scoped_win.h"
#include "wave_probe.h"

namespace {

constexpr GUID kWaveFormatExId = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

class StandIn : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(com.ok());
    ASSERT_EQ(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.put_void()), S_OK);
  }
  // A stream bound to a 16 kHz 16-bit mono file.
  scoped::ComPtr<ISpStream> Bind(const std::wstring& path) {
    scoped::ComPtr<ISpStream> s;
    EXPECT_EQ(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, s.put_void()), S_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    EXPECT_EQ(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &f, 0), S_OK);
    return s;
  }
  scoped::ComInit com;
  scoped::ComPtr<ISpVoice> voice;
};

TEST_F(StandIn, MissingOpenJTalkFailsTheSpeakInsteadOfHanging) {
  SetEnvironmentVariableW(L"RECITARA_OPEN_JTALK", L"/nonexistent/open_jtalk");
  std::wstring path = probe::TempPath(L"missing.wav");
  auto stream = Bind(path);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  ASSERT_EQ(voice->Speak(L"<voice required=\"Name=Open JTalk M001\">こんにちは。</voice>", SPF_IS_XML, nullptr) < 0, true);
  SetEnvironmentVariableW(L"RECITARA_OPEN_JTALK", nullptr);
  EXPECT_EQ(stream->Close(), S_OK);
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.data_size, 0u);
}

TEST_F(StandIn, StreamRefusesWhatItCannotWrite) {
  scoped::ComPtr<ISpStream> s;
  ASSERT_EQ(CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, s.put_void()), S_OK);
  std::wstring path = probe::TempPath(L"refused.wav");
  DeleteFileW(path.c_str());
  GUID null_id{};
  EXPECT_TRUE(FAILED(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &null_id, nullptr, 0)));
  WAVEFORMATEX odd{WAVE_FORMAT_PCM, 3, 16000, 96000, 6, 16, 0};
  EXPECT_TRUE(FAILED(s->BindToFile(path.c_str(), SPFM_CREATE_ALWAYS, &kWaveFormatExId, &odd, 0)));
  EXPECT_FALSE(probe::FileExists(path));
  EXPECT_TRUE(FAILED(s->Close()));
}

TEST_F(StandIn, ReleasingAStreamWithoutCloseStillFinishesTheFile) {
  std::wstring path = probe::TempPath(L"unclosed.wav");
  {
    auto stream = Bind(path);
    voice->SetOutput(stream.get(), TRUE);
    ASSERT_EQ(voice->Speak(L"ab", 0, nullptr), S_OK);
    voice->SetOutput(nullptr, TRUE);
  }
  auto w = probe::Read(path);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.data_size, w.bytes.size() - 46);
  EXPECT_EQ(w.data_size, 2u * (2 * 960 + 1600));
}

TEST_F(StandIn, VoiceSettingsAndDefaultVoice) {
  USHORT volume = 0;
  LONG rate = 1;
  EXPECT_EQ(voice->GetVolume(&volume), S_OK);
  EXPECT_EQ(volume, 100);
  EXPECT_EQ(voice->SetVolume(101), E_INVALIDARG);
  EXPECT_EQ(voice->SetRate(-30), S_OK);
  EXPECT_EQ(voice->GetRate(&rate), S_OK);
  EXPECT_EQ(rate, -10);
  scoped::ComPtr<ISpObjectToken> token;
  ASSERT_EQ(voice->GetVoice(token.put()), S_OK);
  wchar_t* id = nullptr;
  ASSERT_EQ(token->GetId(&id), S_OK);
  EXPECT_NE(std::wstring(id).find(L"Recitara01ToneA"), std::wstring::npos);
  CoTaskMemFree(id);
  EXPECT_EQ(voice->WaitUntilDone(0), S_OK);
}

}  // namespace
