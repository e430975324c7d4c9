// Opening the information screens (video, handbook, collection, high scores) and the
// key-binding screen from the other screens. Each returns the screen opened on the parent, or
// null when none could be opened: the opener then treats it as closed at once.
#pragma once

#include <string>
#include <vector>

class CDialogBitmap;
class CWnd;

CDialogBitmap* OpenVideoScreen(CWnd* pParent, const std::vector<std::string>& clips);
CDialogBitmap* OpenHandbookScreen(CWnd* pParent, const std::string& strTitle, int nBackground, int bFromDive);
CDialogBitmap* OpenCollectionScreen(CWnd* pParent, int bFromHighScores);
CDialogBitmap* OpenHighScoreMenu(CWnd* pParent);
CDialogBitmap* OpenKeyboardScreen(CWnd* pParent);
