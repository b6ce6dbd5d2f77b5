#include "shell/Texts.h"

#include "shell/TextCatalogue.h"
#include "shell/TextIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx::resources {
extern const std::string_view enu_texts;
extern const std::string_view fra_texts;
}

namespace kvx {
namespace {

// Every relative number of the English catalogue.
const std::vector<int> kEnglishNumbers = {
    993, 995, 996, 997, 998, 999, 1001, 1003, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
    1018, 1019, 1020, 1021, 1022, 1023, 1024, 1030, 1031, 1032, 1033, 1034, 1035, 1036,
    1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1050, 1051,
    1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065,
    1068, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082,
    1083, 1084, 1085, 1086, 1087, 1088, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098,
    1101, 1102, 1103, 1104, 1105, 1106, 1110, 1111, 1112, 1113, 1117, 1120, 1121, 1122,
    1123, 1124, 1126, 1127, 1128, 1129, 1131, 1132, 1133, 1134, 1135, 1140, 1141, 1142, 1143,
    1144, 1145, 1146, 1147, 1148, 1149, 1150, 1151, 1152, 1153, 1156, 1159, 1160, 1161,
    1162, 1163, 1164, 1165, 1170, 1171, 1173, 1174, 1180, 1181, 1182, 1185, 1230, 1231, 1232,
    1280, 1281, 1282, 1283, 1284, 1285, 1286, 1287, 1288, 1289, 1290, 1291, 1292, 1293,
    1294, 1295, 1296, 1297, 1298, 1299,
    1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1310, 1311, 1312, 1313,
    1314, 1315, 1316, 1317, 1318, 1319, 1320, 1321, 1322,
    1323, 1324, 1325, 1326, 1327, 1328, 1329, 1330, 1331, 1332, 1333, 1334, 1335, 1336,
    1337, 1340, 1341, 1342, 1343, 1344,
    1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1414,
    2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019,
    2020, 2021
};

TEST(TextsTest, BuiltInEnglishHoldsExactlyTheCatalogue) {
  std::string error;
  std::optional<TextCatalogue> parsed = ParseTextCatalogue(resources::enu_texts, &error);
  ASSERT_TRUE(parsed.has_value()) << error;
  std::vector<int> numbers;
  for (const auto& [number, text] : parsed->strings) {
    numbers.push_back(number);
    EXPECT_FALSE(text.empty()) << number;
  }
  EXPECT_EQ(numbers, kEnglishNumbers);
  EXPECT_FALSE(parsed->sections.empty()) << "menus and dialogs";
  for (int number : kEnglishNumbers) EXPECT_FALSE(LoadText(number).empty()) << number;
}

// The built-in texts are looked up trusting that they parse.
TEST(TextsTest, BuiltInFrenchParses) {
  std::string error;
  EXPECT_TRUE(ParseTextCatalogue(resources::fra_texts, &error).has_value()) << error;
}

TEST(TextsTest, LoadsEnglishTexts) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {kTxtPrefix, "ENU"},
      {kTxtVersion, "2.00"},
      {kTxtLanguageCode, "9"},
      {kTxtSystemCodes, "ENU|ENG"},
      {kTxtLanguageName, "English"},
      {kTxtLanguagePrefix, "ENU"},
      {kTxtFilterImageFiles, "Image file (*.IM?)|*.IM?|All files (*.*)|*.*"},
      {kTxtFilterAllFiles, "All files (*.*)|*.*|"},
      {kTxtDiskErrorNumber, "Disk error n\u00B0 %lu on track %lu, head %lu"},
      {kTxtPercentCompleted, "%lu %% compteted"},
      {kTxtAlreadyExistsReplace, "%s already exist\nReplace existing file"},
      {kTxtErrorReadingFile, "Error reading file %s"},
      {kTxtSizeKb, "%lu KB"},
      {kTxtSizeMb, "%s MB"},
      {kTxtHelpFile, "KAVORNUS.HLP"},
      {kTxtConfirmDeleteFiles, "Do you want to delete %lu files occuping %lu bytes?"},
      {kTxtConfirmInjectFiles, "Do you want to inject %lu files occuping %lu bytes?"},
      {kTxtOperationCompleted, "Op\u00E9ration completed"},
      {kTxtAlwaysOnTopItem, "Always on &Top"},
      {kTxtHelpImageInfo, "Show information about the current image"},
      {kTxtInternalError1, "Internal error 1\n"},
      {kTxtIllegalDiskChange, "Illegal disk change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(LoadText(c.number), c.text);
  }
}

TEST(TextsTest, MissingTextIsEmpty) {
  for (int number : {-1, 0, 994, 1002, 1166, 2009, 30000}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(LoadText(number), "");
    EXPECT_EQ(FormatTextId(number, {1ul}), "");
  }
}

TEST(TextsTest, FormatText) {
  const struct {
    const char* format;
    std::initializer_list<TextArg> args;
    const char* expected;
  } cases[] = {
      // Conversions as printf does them.
      {"%s byte free", {"1 024"}, "1 024 byte free"},
      {"%lu %% done", {42ul}, "42 % done"},
      {"Drive %c:", {'A'}, "Drive A:"},
      {"%u|%lu", {7ul, 4294967295ul}, "7|4294967295"},
      {"%d|%ld", {static_cast<unsigned long>(-5L), 12ul}, "-5|12"},
      {"%x|%lx|%X", {255ul, 48879ul, 255ul}, "ff|beef|FF"},
      // Flags and width.
      {"%02lu", {5ul}, "05"},
      {"%02lu", {123ul}, "123"},
      {"%2lu", {5ul}, " 5"},
      {"%-4lu|", {5ul}, "5   |"},
      {"%04X", {10ul}, "000A"},
      {"%05d", {static_cast<unsigned long>(-5L)}, "-0005"},
      {"%-05lu|", {5ul}, "5    |"},
      {"%-8s|%8s|", {"abc", "abc"}, "abc     |     abc|"},
      {"%-4s|", {"n\u00B0"}, "n\u00B0  |"},  // width counts characters
      // Mismatched arguments show as what they are.
      {"%s", {1234ul}, "1234"},
      {"%05s", {7ul}, "    7"},
      {"%lu", {"abc"}, "abc"},
      {"%05lu", {"ab"}, "   ab"},
      {"%c", {65ul}, "65"},
      {"%lu", {'A'}, "65"},
      {"%s", {'x'}, "x"},
      // Missing and extra arguments.
      {"%s and %s", {"one"}, "one and "},
      {"[%5lu]", {}, "[]"},
      {"plain", {1ul, "x"}, "plain"},
      // Unknown conversions are copied and take no argument.
      {"%q %lu", {7ul}, "%q 7"},
      {"%.2f %lu", {7ul}, "%.2f 7"},
      {"%ls %s", {"a"}, "%ls a"},
      {"%5%", {}, "%5%"},
      {"%%s", {"x"}, "%s"},
      {"100%", {1ul}, "100%"},
      {"%", {}, "%"},
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatText(c.format, c.args), c.expected);
  }
}

TEST(TextsTest, HugeWidthIsClipped) {
  EXPECT_EQ(FormatText("%999999999999s", {"a"}).size(), 255u);
}

TEST(TextsTest, FormatTextIdUsesTheCatalogue) {
  EXPECT_EQ(FormatTextId(kTxtDiskErrorNumber, {3ul, 79ul, 1ul}),
            "Disk error n\u00B0 3 on track 79, head 1");
  EXPECT_EQ(FormatTextId(kTxtPercentCompleted, {50ul}), "50 % compteted");
  EXPECT_EQ(FormatTextId(kTxtDrive, {'B'}), "Drive B:");
  EXPECT_EQ(FormatTextId(kTxtAlreadyExistsReplace, {"A.TXT"}),
            "A.TXT already exist\nReplace existing file");
}

}  // namespace
}  // namespace kvx
