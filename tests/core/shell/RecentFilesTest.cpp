#include "shell/RecentFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx {
namespace {

std::vector<std::string> Entries(const RecentList& list) {
  std::vector<std::string> entries;
  std::string path;
  for (int i = 0; list.RecentGet(i, path); ++i) entries.push_back(path);
  return entries;
}

RecentList ListOf(const std::vector<std::string>& mostRecentFirst) {
  RecentList list;
  for (auto it = mostRecentFirst.rbegin(); it != mostRecentFirst.rend(); ++it) list.RecentAdd(*it);
  return list;
}

using Paths = std::vector<std::string>;

TEST(RecentFilesTest, AddKeepsMostRecentFirst) {
  const struct {
    Paths before;
    const char* added;
    Paths after;
  } cases[] = {
      {{}, "/a", {"/a"}},
      {{"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
      // An entry already held moves to the top, the others keep their order.
      {{"/a", "/b", "/c", "/d", "/e"}, "/d", {"/d", "/a", "/b", "/c", "/e"}},
      {{"/a", "/b"}, "/a", {"/a", "/b"}},
      // Case counts on this host.
      {{"/img/disk.ima"}, "/IMG/DISK.IMA", {"/IMG/DISK.IMA", "/img/disk.ima"}},
      // A tenth distinct path drops the oldest.
      {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}, "/new",
       {"/new", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
      {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}, "/9",
       {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
      // Nothing for an image without a name.
      {{"/a"}, "", {"/a"}},
  };
  for (const auto& c : cases) {
    RecentList list = ListOf(c.before);
    list.RecentAdd(c.added);
    EXPECT_EQ(Entries(list), c.after) << c.added;
    EXPECT_EQ(list.count(), static_cast<int>(c.after.size())) << c.added;
  }
}

TEST(RecentFilesTest, GetAndRemoveByIndexOrCommand) {
  RecentList list = ListOf({"/a", "/b", "/c"});
  std::string path;
  EXPECT_TRUE(list.RecentGet(8002, path));
  EXPECT_EQ(path, "/b");
  EXPECT_TRUE(list.RecentGet(2, path));
  EXPECT_EQ(path, "/c");
  for (const int missing : {3, 8004, 8000, -1}) EXPECT_FALSE(list.RecentGet(missing, path)) << missing;

  EXPECT_FALSE(list.RecentRemove(8004));
  EXPECT_TRUE(list.RecentRemove(8001));
  EXPECT_EQ(Entries(list), (Paths{"/b", "/c"}));
  EXPECT_TRUE(list.RecentRemove(1));
  EXPECT_EQ(Entries(list), (Paths{"/b"}));
  EXPECT_FALSE(list.RecentRemove(1));
}

TEST(RecentFilesTest, PutFromTheSettings) {
  RecentList list;
  list.RecentPut(9, "/ignored");
  EXPECT_EQ(list.count(), 0);
  list.RecentPut(0, "/first");
  list.RecentPut(2, "/third");
  EXPECT_EQ(Entries(list), (Paths{"/first", "", "/third"}));
  list.RecentPut(1, "/second");
  EXPECT_EQ(Entries(list), (Paths{"/first", "/second", "/third"}));
}

TEST(RecentFilesTest, MenuItems) {
  RecentList list;
  EXPECT_TRUE(list.RecentMenuItems().empty());  // no separator either

  list = ListOf({"/img/One.ima", "/img/two.ima"});
  EXPECT_EQ(list.RecentMenuItems(), (std::vector<RecentMenuItem>{
                                        {8001, "&1 /img/One.ima"}, {8002, "&2 /img/two.ima"}, {8000, ""}}));

  list = ListOf({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"});
  EXPECT_EQ(list.RecentMenuItems().size(), 7u);  // six shown by default
  list.RecentSetShown(4);
  EXPECT_EQ(list.RecentMenuItems(),
            (std::vector<RecentMenuItem>{{8001, "&1 /1"}, {8002, "&2 /2"}, {8003, "&3 /3"}, {8004, "&4 /4"}, {8000, ""}}));
  list.RecentSetShown(12);
  EXPECT_EQ(list.shown(), 9);
  EXPECT_EQ(list.RecentMenuItems().back(), (RecentMenuItem{8000, ""}));
  EXPECT_EQ(list.RecentMenuItems()[8], (RecentMenuItem{8009, "&9 /9"}));
}

}  // namespace
}  // namespace kvx
