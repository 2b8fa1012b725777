#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screens/system_data.h"
#include "support/game_process.h"
#include "support/png_compare.h"

namespace {

bool MatchesReference(GameProcess& game, const std::string& frame, const char* ref, std::string* why) {
  std::vector<u8> rgb;
  int w = 0, h = 0;
  if (!game.WaitForFile(frame) || !ReadPngRgb(frame, &rgb, &w, &h)) {
    *why = "no frame " + frame + "\n" + game.StandardError();
    return false;
  }
  return ComparePngWithTolerance(rgb, w, h, ref, 6, why);
}

// The sample story's novel page links "遠くで鳴る鐘" to the bell's glossary
// entry. Clicked, the link opens its dictionary page; the page's own link
// makes Mina met; the list shows her with the "new" badge and Touya, never
// met, as question marks; from the list her page opens, and the right
// button leads back through the list to the story, which goes on. The
// keyword flags the player earned are in the system data file afterwards.
TEST(Glossary, AKeywordLinkOpensItsPageAndTheListLeadsBackToTheStory) {
  GameProcess game;
  ASSERT_TRUE(game.InstallSampleStory());
  const std::string script = game.root() + "/input.txt";
  {
    std::ofstream out(script);
    for (int t = 1400; t <= 5400; t += 500) out << t << " click 640 600\n";  // to the link's message
    out << "6000 click 700 80\n"                                 // the link: the bell's first page
           "7000 click 660 526\n"                                // its next page
           "8000 down 660 526 right\n8050 up 660 526 right\n"    // the list, on the bell's category
           "9000 click 50 102\n9500 click 50 60\n"               // another category, and back to the first
           "10500 click 300 60\n"                                // Mina's page, from the list
           "11500 down 300 60 right\n11550 up 300 60 right\n"    // the list again
           "12500 down 300 60 right\n12550 up 300 60 right\n"    // the story
           "13500 click 640 600\n";                              // which goes on
  }
  const std::string dir = game.root() + "/frames";
  game.Start({}, "ja_JP.UTF-8",
             {"KELTIVANE_INPUT_SCRIPT=" + script, "KELTIVANE_CAPTURE=440,680,880,960:" + dir});
  std::string why;
  EXPECT_TRUE(MatchesReference(game, dir + "/frame_000440.png", "tests/e2e/ref/glossary_page.png", &why)) << why;
  EXPECT_TRUE(MatchesReference(game, dir + "/frame_000680.png", "tests/e2e/ref/glossary_list.png", &why)) << why;
  EXPECT_TRUE(MatchesReference(game, dir + "/frame_000880.png", "tests/e2e/ref/glossary_back.png", &why)) << why;
  EXPECT_TRUE(MatchesReference(game, dir + "/frame_000960.png", "tests/e2e/ref/glossary_story_goes_on.png", &why))
      << why;
  game.Signal(SIGTERM);
  ASSERT_EQ(game.Wait(30000), 0) << game.StandardError();

  std::ifstream in(game.SaveDir() + "/save000", std::ios::binary);
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(data.size(), kSystemDataKeywordsAt + 5);
  const char* flags = data.data() + kSystemDataKeywordsAt;
  EXPECT_EQ(flags[1], 2) << "the bell, opened from the story";
  EXPECT_EQ(flags[2], 2) << "Mina, opened from the list";
  EXPECT_EQ(flags[3], 1) << "Touya, linked from Mina's page";
  EXPECT_EQ(flags[4], 0) << "the hill, never linked";
}

}  // namespace
