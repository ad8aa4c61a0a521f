/*
 * Holds the volley pictures and the mazes as constant character grids and hands them out by
 * number. A picture is one long string without line breaks, so its width is what tells where a
 * line ends: the character at line r, column c is bitmap[r × width + c]. Compile-time checks tie
 * each grid's length to its size, and two tables pair the grids with those sizes. The lookups
 * replace a number outside their range and return a reference into static storage, which stays
 * valid for the whole run.
 */
#include "battle/enemies/PatternPictures.h"

#include "engine/Log.h"

#include <array>
#include <cstddef>

namespace {

// Each picture is written one line per source line, so that it can be read as it will fall;
// the checks below make sure that every line has the picture's width.

// 0: OOPS, 32 × 8
constexpr char kOops[] =
    "                                "
    "                                "
    "     ###   ###  ####   ####     "
    "    #   # #   # #   # #         "
    "    #   # #   # ####   ###      "
    "    #   # #   # #         #     "
    "    #   # #   # #         #     "
    "     ###   ###  #     ####      ";
// Neighbouring string literals are joined into one, so eight lines of 32 characters make 256.
// sizeof also counts the terminating zero, hence the − 1. Spaces at the end of a line belong to
// the picture: an editor that trims them, or a letter widened without taking a space away, changes
// the total and stops the build here. The size stands again in kPictures and has to be changed in
// both places.
static_assert(sizeof kOops - 1 == 32 * 8);

// 1: YIKES, 37 × 8
constexpr char kYikes[] =
    "                                     "
    "                                     "
    "     #   # ### #   # #####  ####     "
    "      # #   #  #  #  #     #         "
    "       #    #  ###   #####  ###      "
    "       #    #  #  #  #         #     "
    "       #    #  #  #  #         #     "
    "       #   ### #   # ##### ####      ";
// 296 characters. The two blank lines on top are part of the eight, so the letters themselves are
// six lines high.
static_assert(sizeof kYikes - 1 == 37 * 8);

// 2: I, a heart, U, 36 × 8
constexpr char kILoveU[] =
    "                                    "
    "                                    "
    "                                    "
    "         ###  ## ##  #   #          "
    "          #   #####  #   #          "
    "          #   #####  #   #          "
    "          #    ###   #   #          "
    "         ###    #     ###           ";
static_assert(sizeof kILoveU - 1 == 36 * 8);

// 3: a smiling face, 37 × 8
constexpr char kSmile[] =
    "                                     "
    "                                     "
    "                                     "
    "        ##    #       #    ##        "
    "       #     # #     # #     #       "
    "       #    #   #   #   #    #       "
    "       #                     #       "
    "        ##  #############  ##        ";
static_assert(sizeof kSmile - 1 == 37 * 8);

// 4: CRAZY, 35 × 8
constexpr char kCrazy[] =
    "                                   "
    "                                   "
    "    #### ####   ###  ##### #   #   "
    "   #     #   # #   #     #  # #    "
    "   #     ####  #####    #    #     "
    "   #     #  #  #   #  #      #     "
    "   #     #  #  #   # #       #     "
    "    #### #   # #   # #####   #     ";
static_assert(sizeof kCrazy - 1 == 35 * 8);

// 5: WTF?, 37 × 9
constexpr char kWtf[] =
    "                                     "
    "                                     "
    "                                     "
    "       #   # ##### #####  ###        "
    "       #   #   #   #     #   #       "
    "       #   #   #   ####  #   #       "
    "       # # #   #   #       ##        "
    "       ## ##   #   #                 "
    "       #   #   #   #       #         ";
// One line more than the other words of this width: three blank lines and six drawn ones, 333
// characters. With 8 in the table the bottom line, which holds the dot of the question mark, would
// be left out.
static_assert(sizeof kWtf - 1 == 37 * 9);

// 6: XOXO!, 36 × 8
constexpr char kXoxo[] =
    "                                    "
    "                                    "
    "                                    "
    "    #   #  ###  #   #  ###    ##    "
    "     # #  #   #  # #  #   #   ##    "
    "      #   #   #   #   #   #   ##    "
    "     # #  #   #  # #  #   #         "
    "    #   #  ###  #   #  ###    ##    ";
static_assert(sizeof kXoxo - 1 == 36 * 8);

// 7: HOLA and a wave, 37 × 8
constexpr char kHola[] =
    "                                     "
    "                                     "
    "                                     "
    "  #   #  ###  #      ###             "
    "  #   # #   # #     #   #   ##       "
    "  ##### #   # #     #####  #  #  #   "
    "  #   # #   # #     #   #      ##    "
    "  #   #  ###  ##### #   #            ";
static_assert(sizeof kHola - 1 == 37 * 8);

// 8: WE and a heart, 34 × 8
constexpr char kWeLove[] =
    "                                  "
    "                                  "
    "                                  "
    "        #   # #####  ## ##        "
    "        #   # #      #####        "
    "        # # # #####  #####        "
    "        ## ## #       ###         "
    "        #   # #####    #          ";
static_assert(sizeof kWeLove - 1 == 34 * 8);

// 9: a fish, 40 × 9
constexpr char kFish[] =
    "                                        "
    "                                        "
    "            ########            ##      "
    "         ##############       ####      "
    "       ####  ############    #####      "
    "      #####################  ####       "
    "       ####################  #####      "
    "         ##############       ####      "
    "            ########            ##      ";
static_assert(sizeof kFish - 1 == 40 * 9);

// 10: CIAO!, 34 × 8
constexpr char kCiao[] =
    "                                  "
    "                                  "
    "                                  "
    "     #### ###  ###   ###    ##    "
    "    #      #  #   # #   #   ##    "
    "    #      #  ##### #   #   ##    "
    "    #      #  #   # #   #         "
    "     #### ### #   #  ###    ##    ";
static_assert(sizeof kCiao - 1 == 34 * 8);

// 11: GRAZIE, 34 × 8
constexpr char kGrazie[] =
    "                                  "
    "                                  "
    "                                  "
    " #### ####   ###  ##### ### ##### "
    "#     #   # #   #    #   #  #     "
    "#  ## ####  #####   #    #  ##### "
    "#   # #  #  #   #  #     #  #     "
    " ###  #   # #   # ##### ### ##### ";
static_assert(sizeof kGrazie - 1 == 34 * 8);

// 12: SOWHAT, 37 × 8
constexpr char kSoWhat[] =
    "                                     "
    "                                     "
    "                                     "
    "  ####  ###  #   # #   #  ###  ##### "
    " #     #   # #   # #   # #   #   #   "
    "  ###  #   # # # # ##### #####   #   "
    "     # #   # ## ## #   # #   #   #   "
    " ####   ###  #   # #   # #   #   #   ";
static_assert(sizeof kSoWhat - 1 == 37 * 8);

// 13: LIKE above PAGE, 36 × 12
constexpr char kLikePage[] =
    "                                    "
    "       #     ### #   # #####        "
    "       #      #  #  #  #            "
    "       #      #  ###   #####        "
    "       #      #  #  #  #            "
    "       ##### ### #   # #####        "
    "                                    "
    "      ####   ###   #### #####       "
    "      #   # #   # #     #           "
    "      ####  ##### #  ## #####       "
    "      #     #   # #   # #           "
    "      #     #   #  ###  #####       ";
static_assert(sizeof kLikePage - 1 == 36 * 12);

// 14: HELLO!, 34 × 8
constexpr char kHello[] =
    "                                  "
    "                                  "
    "                                  "
    "#   # ##### #     #      ###    ##"
    "#   # #     #     #     #   #   ##"
    "##### ##### #     #     #   #   ##"
    "#   # #     #     #     #   #     "
    "#   # ##### ##### #####  ###    ##";
// This word has no side margin: its letters reach from column 0 to column 33. A wider letter needs
// a larger width, here, in all eight lines and in the table.
static_assert(sizeof kHello - 1 == 34 * 8);

// 15: TI AMO, 35 × 8
constexpr char kTiAmo[] =
    "                                   "
    "                                   "
    "                                   "
    "   ##### ###    ###  #   #  ###    "
    "     #    #    #   # ## ## #   #   "
    "     #    #    ##### # # # #   #   "
    "     #    #    #   # #   # #   #   "
    "     #   ###   #   # #   #  ###    ";
static_assert(sizeof kTiAmo - 1 == 35 * 8);

// 16: DODGE!, 37 × 8
constexpr char kDodge[] =
    "                                     "
    "                                     "
    " ####   ###  ####   #### #####   ##  "
    " #   # #   # #   # #     #       ##  "
    " #   # #   # #   # #  ## #####   ##  "
    " #   # #   # #   # #   # #       ##  "
    " #   # #   # #   # #   # #           "
    " ####   ###  ####   ###  #####   ##  ";
static_assert(sizeof kDodge - 1 == 37 * 8);

// 17: I, a heart and TEA, 37 × 8
constexpr char kILoveTea[] =
    "                                     "
    "                                     "
    "                                     "
    "    ###  ## ##  ##### #####  ###     "
    "     #   #####    #   #     #   #    "
    "     #   #####    #   ##### #####    "
    "     #    ###     #   #     #   #    "
    "    ###    #      #   ##### #   #    ";
static_assert(sizeof kILoveTea - 1 == 37 * 8);

// 18: HALLO!, 34 × 8
constexpr char kHallo[] =
    "                                  "
    "                                  "
    "                                  "
    "#   #  ###  #     #      ###    ##"
    "#   # #   # #     #     #   #   ##"
    "##### ##### #     #     #   #   ##"
    "#   # #   # #     #     #   #     "
    "#   # #   # ##### #####  ###    ##";
static_assert(sizeof kHallo - 1 == 34 * 8);

// 19: BELLA and a heart, 37 × 8
constexpr char kBella[] =
    "                                     "
    "                                     "
    "                                     "
    "####  ##### #     #      ###   ## ## "
    "#   # #     #     #     #   #  ##### "
    "####  ##### #     #     #####  ##### "
    "#   # #     #     #     #   #   ###  "
    "####  ##### ##### ##### #   #    #   ";
static_assert(sizeof kBella - 1 == 37 * 8);

// 20: SELAM!, 36 × 8
constexpr char kSelam[] =
    "                                    "
    "                                    "
    "                                    "
    "  #### ##### #      ###  #   #   ## "
    " #     #     #     #   # ## ##   ## "
    "  ###  ##### #     ##### # # #   ## "
    "     # #     #     #   # #   #      "
    " ####  ##### ##### #   # #   #   ## ";
static_assert(sizeof kSelam - 1 == 36 * 8);

// maze 1, 36 × 21
constexpr char kMaze1[] =
    "####       #########################"
    "####       #########################"
    "####       #########################"
    "####       #########################"
    "####      ###                    ###"
    "####      ###                    ###"
    "####      ###                    ###"
    "####      ###                    ###"
    "####      ###                    ###"
    "####      ###                    ###"
    "####      ###     #####          ###"
    "####      ###     #####          ###"
    "####              ###            ###"
    "####              ###       ########"
    "####              ###       ########"
    "####              ###      #########"
    "####              ##      ##########"
    "####              #      ###########"
    "####              #      ###########"
    "###################      ###########"
    "###################      ###########";
// 756 characters. The way through starts at columns 4 to 10 of the top line and runs down the left
// side. The bottom wall closes that side, so the way turns up again through columns 13 to 17,
// passes over the middle wall and comes down on the right to the opening at columns 19 to 24. An
// edit has to keep these parts joined: the check counts characters and cannot tell whether a
// corridor is still open.
static_assert(sizeof kMaze1 - 1 == 36 * 21);

// maze 2, 36 × 21
constexpr char kMaze2[] =
    "####                             ###"
    "####                             ###"
    "####                             ###"
    "####                             ###"
    "####                             ###"
    "####       #########################"
    "####       #########################"
    "####                            ####"
    "####                            ####"
    "####                            ####"
    "####                            ####"
    "####                            ####"
    "########################        ####"
    "########################        ####"
    "######                          ####"
    "######                          ####"
    "######                          ####"
    "######                          ####"
    "######                          ####"
    "######     #########################"
    "######     #########################";
// Three bars cross the field, and the gap changes sides: columns 4 to 10 in the first, 24 to 31 in
// the second, 6 to 10 in the third. The last gap is the narrowest, five columns. Between the bars
// lie open rooms of five lines, in which the ship can cross from one side to the other.
static_assert(sizeof kMaze2 - 1 == 36 * 21);

using Picture = PatternPictures::Picture;

// The position in this table is the picture's number, so moving an entry changes what picture(k)
// returns. A new picture needs an entry here and a larger kCount: an entry too many does not
// compile, while a kCount raised alone leaves an empty picture of width 0 at the end. The views
// take their length from the terminating zero, which comes to rows × width because the grids hold
// no zero of their own.
constexpr std::array<Picture, PatternPictures::kCount> kPictures = {{
    {32, 8, kOops},  // 0
    {37, 8, kYikes},  // 1
    {36, 8, kILoveU},  // 2
    {37, 8, kSmile},  // 3
    {35, 8, kCrazy},  // 4
    {37, 9, kWtf},  // 5
    {36, 8, kXoxo},  // 6
    {37, 8, kHola},  // 7
    {34, 8, kWeLove},  // 8
    {40, 9, kFish},  // 9
    {34, 8, kCiao},  // 10
    {34, 8, kGrazie},  // 11
    {37, 8, kSoWhat},  // 12
    {36, 12, kLikePage},  // 13
    {34, 8, kHello},  // 14
    {35, 8, kTiAmo},  // 15
    {37, 8, kDodge},  // 16
    {37, 8, kILoveTea},  // 17
    {34, 8, kHallo},  // 18
    {37, 8, kBella},  // 19
    {36, 8, kSelam},  // 20
}};

// Maze 1 stands at index 0 and maze 2 at index 1; maze() takes one off the number it is given.
// Both have the same size, but callers should read it from the entry all the same.
constexpr std::array<Picture, PatternPictures::kMazeCount> kMazes = {{
    {36, 21, kMaze1},
    {36, 21, kMaze2},
}};

}  // namespace

const PatternPictures::Picture& PatternPictures::picture(int k) {
    // Negative numbers are caught here too, before the cast to an unsigned index would turn them
    // into huge ones. The log comes before k is replaced, so it shows the number that was asked
    // for.
    if (k < 0 || k >= kCount) {
        ENG_LOG("PatternPictures: no picture %d; picture 0 instead", k);
        k = 0;
    }
    // k lies between 0 and 20 by now, so the index needs no further check.
    return kPictures[static_cast<std::size_t>(k)];
}

const PatternPictures::Picture& PatternPictures::maze(int number) {
    // Mazes count from 1, so 0 is out of range here although it is a good number for picture().
    if (number < 1 || number > kMazeCount) {
        ENG_LOG("PatternPictures: no maze %d; maze 1 instead", number);
        number = 1;
    }
    // Number 2 reads index 1.
    return kMazes[static_cast<std::size_t>(number - 1)];
}
