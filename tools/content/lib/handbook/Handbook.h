// The diver's handbook: a description of every fish, the "Game Fish" page list and one page
// list per location.
#pragma once

#include <string>
#include <vector>

namespace content::handbook {

struct HandbookPage {
    std::string name;        // as the handbook and its fish model are named
    std::string description; // one paragraph
};

// Every fish of the handbook, game fish first (in records-id order), then sharks, then reef fish.
const std::vector<HandbookPage>& HandbookPages();
// The page lists: file name (without "menuData\" and ".hbk") and the fish on it, in order.
std::vector<std::pair<std::string, std::vector<std::string>>> HandbookPageLists();

} // namespace content::handbook
