/*
 * Holds the remarks as constant tables, one for each speaker and language, and hands out the three
 * of one language as pointers. ShowDescription copies them into its own lists at its start and
 * from then on picks rows by index, so the place of a row matters as much as its text. Its random
 * draws run from 1 to 9, so rows 0 and 10 can be shown only through the index it starts with. The
 * tables are built from constants alone, so they are ready before code that runs at start-up could
 * ask for them.
 */
#include "game/squad/SquadRemarks.h"

namespace outpost {

namespace {

using Table = SquadRemarks::Table;

// ---- English
const Table kJohnEN = {"Team, stick together.",
                       "Mike I can’t always save your ass!",
                       "Guys don't stand so close! \nRegroup",
                       "This is an important task, \nif not us, then who?",
                       "Doni told you to get a normal gun!",
                       "You need to kill monsters \nas quickly as possible",
                       "Shoot in the head!",
                       "Stop the panic!",
                       "I'll cover, hold on!",
                       "No one will stay here, continue to fire!",
                       "Hold the position!",
                       ""};
// Each table needs its 12 entries written out. A thirteenth would not compile, but a missing one
// would silently leave a null pointer at the end, and ShowDescription builds a std::string from
// every row, which a null pointer does not allow. The empty last row fills that place.
const Table kMikeEN = {"Why is it so cold? \nWe are returning to base!",
                       "This is MONSTERS! \nI did not subscribe to this!",
                       "When will this hell end !?",
                       "Idea! Doni call the helicopter, \nlet's say that the mission is completed.",
                       "Favorite pizza time.",
                       "Too many of them. \nHey you monster, go where you went!",
                       "They said easy work",
                       "Shoot do not shoot",
                       "Yes, this is some kind of \ndawn of the dead!",
                       "Horror films nervously \nsmoke on the sidelines!",
                       "If we survive after this, \neveryone pizza!",
                       ""};
// Row 0 is the tallest remark of the English set: its two breaks make three lines, and
// ShowDescription puts the name and a break of its own in front, so four lines stand above his
// head.
const Table kDoniEN = {"Enough! \nIt is necessary to restore \nthe operation of generators.",
                       "If we stick together, \nwe can complete the mission.",
                       "The helicopter will pick us up only after \nall the tasks have been completed",
                       "If one of us falls in battle, \nonly You can lift us!",
                       "Why a gun? Because \nit's a Beretta",
                       "I noticed they are coming from two sides, \nwe have little time",
                       "(>_<)",
                       "Mike get ready!",
                       "John save ammo",
                       "Mike !!!",
                       "We will not be able to kill everyone, \nhold positions and fulfill the mission!",
                       ""};

// ---- Russian
const Table kJohnRU = {"Команда, держимся вместе.",
                       "Mike, я не могу всё время спасать твою задницу!",
                       "Парни, не стойте так близко! \nПерегруппироваться",
                       "Это важное задание, \nесли не мы, то кто?",
                       "Doni же говорил тебе взять нормальный ствол!",
                       "Нужно убивать монстров \nкак можно быстрее",
                       "Стреляй в голову!",
                       "Отставить панику!",
                       "Я прикрою, держитесь!",
                       "Никто здесь не останется, продолжайте огонь!",
                       "Держать позицию!",
                       ""};
// Rows run parallel to the English table: row 3 is the helicopter idea in both. An index set in
// the scene therefore gives the same remark in every language, and a row moved here must move in
// the other languages as well.
const Table kMikeRU = {"Почему так холодно? \nМы возвращаемся на базу!",
                       "Это же МОНСТРЫ! \nЯ на такое не подписывался!",
                       "Когда закончится этот ад!?",
                       "Идея! Doni, вызывай вертолёт, \nскажем, что миссия выполнена.",
                       "Время любимой пиццы.",
                       "Их слишком много. \nЭй, монстр, иди куда шёл!",
                       "Говорили, работа лёгкая",
                       "Стрелять или не стрелять",
                       "Да это какой-то \nрассвет мертвецов!",
                       "Фильмы ужасов нервно \nкурят в сторонке!",
                       "Если выживем после этого, \nвсем пицца!",
                       ""};
// Speakers who are addressed by name keep Latin letters, as in rows 7 to 9, which matches the
// "-MIKE-" and "-JOHN-" labels that ShowDescription writes in every language.
const Table kDoniRU = {"Хватит! \nНужно восстановить \nработу генераторов.",
                       "Если будем держаться вместе, \nмы выполним миссию.",
                       "Вертолёт заберёт нас только после того, \nкак все задачи будут выполнены",
                       "Если кто-то из нас падёт в бою, \nтолько Ты сможешь нас поднять!",
                       "Почему пистолет? Потому что \nэто Beretta",
                       "Я заметил, они идут с двух сторон, \nу нас мало времени",
                       "(>_<)",
                       "Mike, приготовься!",
                       "John, береги патроны",
                       "Mike !!!",
                       "Всех нам не убить, \nдержите позиции и выполняйте миссию!",
                       ""};

// ---- Japanese
const Table kJohnJP = {"チーム、離れるな。",
                       "Mike、いつもお前を助けられるわけじゃないぞ！",
                       "みんな、固まりすぎるな！ \n再集結だ",
                       "これは重要な任務だ、 \n俺たちがやらずに誰がやる？",
                       "Doniがまともな銃を持てと言っただろ！",
                       "モンスターはできるだけ \n早く倒さないと",
                       "頭を撃て！",
                       "パニックになるな！",
                       "援護する、持ちこたえろ！",
                       "誰もここに残らない、撃ち続けろ！",
                       "持ち場を守れ！",
                       ""};
// The text stands in the source as it is, not as escapes, so the file's encoding is part of the
// data: saved in another one, the remarks would change. Even the English set has a character
// beyond ASCII, the apostrophe in row 1 of John's table.
const Table kMikeJP = {"なんでこんなに寒いんだ？ \n基地に戻るぞ！",
                       "モンスターだぞ！ \nこんなの聞いてない！",
                       "この地獄はいつ終わるんだ！？",
                       "そうだ！Doni、ヘリを呼んで \n任務完了って言っちゃおうぜ。",
                       "大好きなピザの時間だ。",
                       "数が多すぎる。 \nおいモンスター、どっか行け！",
                       "楽な仕事だって言ってたのに",
                       "撃つか撃たないか",
                       "まるで \n死者の夜明けだ！",
                       "ホラー映画も \n裸足で逃げ出すぜ！",
                       "生きて帰れたら、 \nみんなでピザだ！",
                       ""};
// Breaks are set by hand for each language, since a remark is shown as the table gives it. Row 2
// breaks after the helicopter's arrival here, but in the middle of "only after all the tasks" in
// English.
const Table kDoniJP = {"もういい！ \n発電機の稼働を \n復旧しなければ。",
                       "力を合わせれば、 \n任務を達成できる。",
                       "ヘリが迎えに来るのは \nすべての任務を終えてからだ",
                       "もし誰かが戦いで倒れたら、 \n起こせるのはキミだけだ！",
                       "なぜ拳銃か？それは \nBerettaだからさ",
                       "奴らは二方向から来ている、 \n時間がない",
                       "(>_<)",
                       "Mike 集まる！",
                       "John 弾を節約しろ",
                       "Mike !!!",
                       "全員は倒せない、 \n持ち場を守って任務を果たせ！",
                       ""};

// ---- Korean
const Table kJohnKR = {"팀, 뭉쳐 있어.",
                       "Mike, 매번 네 엉덩이를 구해 줄 순 없어!",
                       "다들 너무 붙어 있지 마! \n재집결해",
                       "이건 중요한 임무야, \n우리가 아니면 누가 하겠어?",
                       "Doni가 제대로 된 총을 챙기라고 했잖아!",
                       "괴물들을 최대한 \n빨리 처치해야 해",
                       "머리를 쏴!",
                       "당황하지 마!",
                       "내가 엄호할게, 버텨!",
                       "아무도 여기 남지 않아, 계속 쏴!",
                       "위치를 사수해!",
                       ""};
// Breaks need not match the other languages in number or place; only the row order has to. The
// space before a break is part of the string and stays in the shown text.
const Table kMikeKR = {"왜 이렇게 춥지? \n기지로 돌아간다!",
                       "괴물이잖아! \n이런 건 계약에 없었다고!",
                       "이 지옥은 언제 끝나는 거야!?",
                       "좋은 생각! Doni, 헬기 불러, \n임무 완료했다고 하자.",
                       "좋아하는 피자 시간이다.",
                       "너무 많아. \n야 괴물, 가던 길 가!",
                       "쉬운 일이라고 했잖아",
                       "쏠까 말까",
                       "이건 무슨 \n시체들의 새벽이야!",
                       "공포 영화도 \n울고 가겠네!",
                       "이번에 살아남으면, \n모두 피자다!",
                       ""};
// Row 0 keeps three lines here as well, so the four-line height with the name holds for Doni in
// all four languages.
const Table kDoniKR = {"그만! \n발전기 가동을 \n복구해야 해.",
                       "우리가 뭉치면, \n임무를 완수할 수 있어.",
                       "헬기는 모든 임무를 \n완료한 뒤에야 우리를 태우러 와",
                       "우리 중 누가 전투에서 쓰러지면, \n일으킬 수 있는 건 너뿐이야!",
                       "왜 권총이냐고? \nBeretta니까",
                       "놈들이 양쪽에서 오고 있어, \n시간이 없어",
                       "(>_<)",
                       "Mike 준비해!",
                       "John 탄약 아껴",
                       "Mike !!!",
                       "전부 죽일 순 없어, \n위치를 지키고 임무를 완수해!",
                       ""};

}  // namespace

// The match is exact, so "en" finds nothing. The pointers lead to constants that live as long as
// the program, so a caller may keep them. A new language needs all three tables, because known()
// looks at `john` alone and ShowDescription then follows the other two without a test.
SquadRemarks squadRemarks(const std::string& lang) {
  // The order follows the fields of SquadRemarks: john, mike, doni. Swapped entries would still
  // compile, as all three have the same type.
  if (lang == "EN") return {&kJohnEN, &kMikeEN, &kDoniEN};
  if (lang == "RU") return {&kJohnRU, &kMikeRU, &kDoniRU};
  if (lang == "JP") return {&kJohnJP, &kMikeJP, &kDoniJP};
  if (lang == "KR") return {&kJohnKR, &kMikeKR, &kDoniKR};
  // Three null pointers, which known() reports as false; ShowDescription then leaves its lists
  // empty and shows the name without a remark.
  return {};
}

}  // namespace outpost
