#!/usr/bin/env python3
"""Writes the inventory's and journal's resource templates into content/_ru ... content/_uk.

Every item type and record type gets a template in each of the five language folders; their
texts are below. Run it again after changing a text or the layout: it rewrites the folders.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LANGS = ["_ru", "_en", "_de", "_pl", "_uk"]

# name, description (ru, en, de, pl, uk); the icon's colour and the model's shape.
ITEMS = {
    "keyCasket": ((["Ключ от шкатулки", "Маленький латунный ключ. Подойдёт к замку шкатулки."],
                   ["Casket key", "A small brass key. It fits the lock of a casket."],
                   ["Schatullenschlüssel", "Ein kleiner Messingschlüssel. Er passt in das Schloss einer Schatulle."],
                   ["Klucz do szkatułki", "Mały mosiężny klucz. Pasuje do zamka szkatułki."],
                   ["Ключ від скриньки", "Маленький латунний ключ. Підійде до замка скриньки."]),
                  [0.85, 0.68, 0.2], "cylinder"),
    "keyRoom": ((["Ключ от комнаты", "Тяжёлый ключ с биркой «Класс». Открывает дверь комнаты."],
                 ["Room key", "A heavy key tagged \"Class\". It opens the room's door."],
                 ["Zimmerschlüssel", "Ein schwerer Schlüssel mit dem Anhänger „Klasse“. Er öffnet die Zimmertür."],
                 ["Klucz do pokoju", "Ciężki klucz z przywieszką „Klasa”. Otwiera drzwi pokoju."],
                 ["Ключ від кімнати", "Важкий ключ із біркою «Клас». Відчиняє двері кімнати."]),
                [0.6, 0.62, 0.66], "cylinder"),
    "book": ((["Книга", "Потрёпанный журнал наблюдений поста. Между страниц что-то спрятано."],
              ["Book", "The post's worn observation log. Something is tucked between its pages."],
              ["Buch", "Das abgenutzte Beobachtungsbuch des Postens. Zwischen den Seiten steckt etwas."],
              ["Książka", "Zniszczony dziennik obserwacji posterunku. Między stronami coś jest schowane."],
              ["Книга", "Пошарпаний журнал спостережень поста. Між сторінками щось заховано."]),
             [0.55, 0.16, 0.14], "box"),
    "scroll": ((["Свиток", "Свёрнутая карта с пометками мелом. Она лежала в шкатулке."],
                ["Scroll", "A rolled-up map with chalk marks. It was kept in the casket."],
                ["Schriftrolle", "Eine zusammengerollte Karte mit Kreidezeichen. Sie lag in der Schatulle."],
                ["Zwój", "Zwinięta mapa ze znakami kredą. Leżała w szkatułce."],
                ["Сувій", "Згорнута мапа з позначками крейдою. Вона лежала в скриньці."]),
               [0.9, 0.84, 0.66], "cylinder"),
    "casket": ((["Шкатулка", "Запертая деревянная шкатулка. Внутри что-то перекатывается."],
                ["Casket", "A locked wooden casket. Something rattles inside."],
                ["Schatulle", "Eine verschlossene Holzschatulle. Drinnen klappert etwas."],
                ["Szkatułka", "Zamknięta drewniana szkatułka. Coś w środku grzechocze."],
                ["Скринька", "Замкнена дерев'яна скринька. Усередині щось перекочується."]),
               [0.45, 0.28, 0.14], "box"),
    "key_school": ((["Школьный ключ", "Ключ от школы у поста. На кольце выцарапано «класс»."],
                    ["School key", "The key to the school by the post. \"Class\" is scratched on its ring."],
                    ["Schulschlüssel", "Der Schlüssel zur Schule beim Posten. Auf dem Ring ist „Klasse“ eingeritzt."],
                    ["Klucz do szkoły", "Klucz do szkoły przy posterunku. Na kółku wydrapano „klasa”."],
                    ["Шкільний ключ", "Ключ від школи біля поста. На кільці видряпано «клас»."]),
                   [0.35, 0.55, 0.8], "cylinder"),
    "chalk": ((["Мел", "Кусок белого мела. Им можно оставлять метки на стенах."],
               ["Chalk", "A piece of white chalk, for leaving marks on walls."],
               ["Kreide", "Ein Stück weiße Kreide, um Zeichen an Wänden zu hinterlassen."],
               ["Kreda", "Kawałek białej kredy do zostawiania znaków na ścianach."],
               ["Крейда", "Шматок білої крейди. Нею можна залишати позначки на стінах."]),
              [0.95, 0.95, 0.92], "capsule"),
}
for n in range(101, 107):
    ITEMS[f"train_key_{n}"] = ((
        [f"Ключ от купе {n}", f"Ключ с номерком {n}. Открывает купе {n} вагона."],
        [f"Compartment key {n}", f"A key with a number tag, {n}. It opens compartment {n} of the carriage."],
        [f"Abteilschlüssel {n}", f"Ein Schlüssel mit der Nummer {n}. Er öffnet Abteil {n} des Wagens."],
        [f"Klucz do przedziału {n}", f"Klucz z numerkiem {n}. Otwiera przedział {n} wagonu."],
        [f"Ключ від купе {n}", f"Ключ із номерком {n}. Відчиняє купе {n} вагона."]),
        [0.7, 0.5 + (n - 101) * 0.06, 0.3], "cylinder")

UI_TEXT = {  # inspect, close, turn hint
    "_ru": ["Осмотреть", "Закрыть", "Проведите пальцем, чтобы повернуть"],
    "_en": ["Inspect", "Close", "Drag to turn"],
    "_de": ["Ansehen", "Schließen", "Zum Drehen ziehen"],
    "_pl": ["Obejrzyj", "Zamknij", "Przeciągnij, aby obrócić"],
    "_uk": ["Оглянути", "Закрити", "Проведіть пальцем, щоб повернути"],
}

RECORDS = {
    "Door_panel_train": (
        ["Панель двери вагона", "Панель двери вагона мертва. Кто-то в спешке вырвал провода, а крышка исцарапана изнутри. Дверь заперли снаружи, и никто не вернулся, чтобы её открыть."],
        ["Train door panel", "The carriage's door panel is dead. Someone tore the wires out in a hurry, and the cover is scratched from the inside. The door was locked from outside, and nobody came back to open it."],
        ["Türpanel des Zuges", "Das Türpanel des Wagens ist tot. Jemand hat in Eile die Kabel herausgerissen, und die Abdeckung ist von innen zerkratzt. Die Tür wurde von außen verschlossen, und niemand kam zurück, um sie zu öffnen."],
        ["Panel drzwi pociągu", "Panel drzwi wagonu nie działa. Ktoś w pośpiechu wyrwał przewody, a pokrywa jest podrapana od środka. Drzwi zamknięto od zewnątrz i nikt nie wrócił, żeby je otworzyć."],
        ["Панель дверей вагона", "Панель дверей вагона мертва. Хтось поспіхом вирвав дроти, а кришка подряпана зсередини. Двері замкнули ззовні, і ніхто не повернувся, щоб їх відчинити."]),
    "train_shatulka": (
        ["Шкатулка в поезде", "В купе проводника стояла шкатулка с гербом поста. Ключ от неё носили на шее — теперь его нет. Внутри, судя по звуку, бумага."],
        ["The casket on the train", "A casket with the post's crest stood in the attendant's compartment. Its key was worn on a neck cord, and now it is gone. From the sound of it, there is paper inside."],
        ["Die Schatulle im Zug", "Im Abteil des Schaffners stand eine Schatulle mit dem Wappen des Postens. Ihr Schlüssel wurde an einer Halsschnur getragen, jetzt ist er fort. Dem Klang nach liegt Papier darin."],
        ["Szkatułka w pociągu", "W przedziale konduktora stała szkatułka z herbem posterunku. Klucz do niej noszono na szyi, a teraz go nie ma. Sądząc po dźwięku, w środku jest papier."],
        ["Скринька в поїзді", "У купе провідника стояла скринька з гербом поста. Ключ від неї носили на шиї, а тепер його немає. Судячи зі звуку, всередині папір."]),
    "train_labitint": (
        ["Лабиринт вагонов", "Составы стоят так плотно, что между ними можно пройти только одним путём. Кто-то отмечал повороты мелом, но часть стрелок стёрта."],
        ["Maze of carriages", "The trains stand so close together that there is only one way through them. Someone marked the turns in chalk, but some of the arrows have been wiped away."],
        ["Labyrinth der Wagen", "Die Züge stehen so dicht, dass es nur einen Weg hindurch gibt. Jemand hat die Abzweigungen mit Kreide markiert, doch einige Pfeile sind verwischt."],
        ["Labirynt wagonów", "Składy stoją tak ciasno, że da się między nimi przejść tylko jedną drogą. Ktoś zaznaczał zakręty kredą, ale część strzałek starto."],
        ["Лабіринт вагонів", "Состави стоять так щільно, що між ними можна пройти лише одним шляхом. Хтось позначав повороти крейдою, але частину стрілок стерто."]),
    "train_telephone": (
        ["Телефон в вагоне", "Служебный телефон ещё работает. В трубке тишина, потом — дыхание. Последний вызов был на пост ORV-617, за час до потери связи."],
        ["The carriage telephone", "The service telephone still works. There is silence on the line, then breathing. The last call went to post ORV-617, an hour before contact was lost."],
        ["Das Telefon im Wagen", "Das Diensttelefon funktioniert noch. In der Leitung ist Stille, dann Atmen. Der letzte Anruf ging an Posten ORV-617, eine Stunde bevor der Kontakt abbrach."],
        ["Telefon w wagonie", "Telefon służbowy wciąż działa. W słuchawce cisza, potem oddech. Ostatnie połączenie było do posterunku ORV-617, godzinę przed utratą łączności."],
        ["Телефон у вагоні", "Службовий телефон ще працює. У слухавці тиша, потім дихання. Останній виклик був на пост ORV-617, за годину до втрати зв'язку."]),
    "train_tumba": (
        ["Тумба проводника", "В тумбе — журнал рейсов и связка ключей от купе. Двух ключей не хватает. На последней странице дрожащей рукой написано: «Не открывайте 104»."],
        ["The attendant's cabinet", "The cabinet holds the trip log and a bunch of compartment keys. Two keys are missing. On the last page, in a shaking hand: \"Do not open 104\"."],
        ["Der Schrank des Schaffners", "Im Schrank liegen das Fahrtenbuch und ein Bund Abteilschlüssel. Zwei Schlüssel fehlen. Auf der letzten Seite steht mit zitternder Hand: „Öffnet 104 nicht“."],
        ["Szafka konduktora", "W szafce jest dziennik kursów i pęk kluczy do przedziałów. Brakuje dwóch kluczy. Na ostatniej stronie drżącą ręką napisano: „Nie otwierajcie 104”."],
        ["Тумба провідника", "У тумбі журнал рейсів і в'язка ключів від купе. Двох ключів бракує. На останній сторінці тремтячою рукою написано: «Не відчиняйте 104»."]),
}


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(t, size, align="UpperLeft", color=(0.92, 0.92, 0.9, 1), bold=False):
    return {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": list(color), "bold": bold,
            "raycastTarget": False}


def image(color, raycast=True):
    return {"type": "Image", "color": list(color), "raycastTarget": raycast}


def button(target, call):
    return {"type": "Button", "onClick": [{"target": target, "call": call}]}


# The details stand right of the slots, which take the left 300 units of the panel.
def model(name, shape, color, scale, with_rotation):
    comps = [{"type": "MeshRenderer", "shape": shape, "color": color + [1]}]
    if with_rotation:
        comps += [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "ModelRotation"}]
    shape_scale = {"box": [1.0, 0.7, 0.45], "cylinder": [0.35, 1.0, 0.35], "capsule": [0.35, 1.0, 0.35]}[shape]
    return {"name": name, "tag": "ItemModel" if with_rotation else "Untagged", "layer": 5,
            "position": [0, 0, -scale * 0.6], "rotation": [20, 30, 0],
            "scale": [s * scale for s in shape_scale], "components": comps}


def item_template(type_name, lang, texts, color, shape):
    title, desc = texts
    inspect, close, hint = UI_TEXT[lang]
    icon = {
        "name": "Icon",
        "components": [rect((0, 1), (0, 1), (0, 0), (110, 110)), image(color + [1]), button(".", "ActiveItem.SetActiveItem"),
                       {"type": "ActiveItem", "fullView": "../FullView", "fullViewBtn": "../Details/Inspect",
                        "model": "../Details/Preview", "combineBtn": "../Details/Combine"}],
        "children": [{"name": "Label", "components": [rect((0, 0), (1, 0), (0, 14), (0, 28)),
                                                      text(title, 13, "MiddleCenter", (0.05, 0.05, 0.05, 1))]}],
    }
    details = {
        "name": "Details", "active": False,
        "components": [rect((0, 0), (1, 1), (150, 0), (-300, 0))],
        "children": [
            {"name": "Preview", "components": [rect((0.5, 0.5), (0.5, 0.5), (40, -40), (200, 200))],
             "children": [model("Mesh", shape, color, 80, False)]},
            {"name": "Inspect", "components": [rect((0, 0), (0, 0), (140, 150), (240, 64)), image([0.2, 0.26, 0.3, 0.95]),
                                               button("../../Icon", "ActiveItem.OpenFullView")],
             "children": [{"name": "Caption", "components": [rect((0, 0), (1, 1)), text(inspect, 24, "MiddleCenter")]}]},
            {"name": "Combine", "components": [rect((0, 0), (0, 0), (140, 70), (240, 64)), image([0.2, 0.26, 0.3, 0.95]),
                                               button("../../Icon", "ActiveItem.CombineItems")],
             "children": [{"name": "Caption", "components": [rect((0, 0), (1, 1)), text("Комбинировать", 24, "MiddleCenter")]}]},
        ],
    }
    full = {
        "name": "FullView", "active": False,
        # Its own canvas order: drawn, and touched, above the other items and the panel's tabs.
        "components": [rect((0, 0), (1, 1)), image([0.05, 0.06, 0.07, 1]), {"type": "Canvas", "sortingOrder": 20}],
        "children": [
            {"name": "Title", "components": [rect((0, 1), (1, 1), (0, -50), (-40, 60)), text(title, 34, "MiddleCenter", bold=True)]},
            {"name": "Hint", "components": [rect((0, 1), (1, 1), (0, -100), (-40, 40)), text(hint, 22, "MiddleCenter", (0.7, 0.72, 0.7, 1))]},
            {"name": "Stage", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (320, 320))],
             "children": [model("Model", shape, color, 150, True)]},
            {"name": "Close", "components": [rect((0.5, 0), (0.5, 0), (0, 60), (220, 70)), image([0.3, 0.2, 0.2, 0.95]),
                                             button("../../Icon", "ActiveItem.CloseFullView")],
             "children": [{"name": "Caption", "components": [rect((0, 0), (1, 1)), text(close, 24, "MiddleCenter")]}]},
        ],
    }
    return {
        "name": type_name + lang,
        "components": [rect((0, 0), (1, 1))],
        "children": [
            icon,
            {"name": "Name", "active": False,
             "components": [rect((0, 1), (1, 1), (150, -60), (-340, 60)), text(title, 34, "UpperLeft", bold=True)]},
            {"name": "Description", "active": False,
             "components": [rect((0, 1), (1, 1), (150, -150), (-340, 110)), text(desc, 22, "UpperLeft", (0.8, 0.82, 0.8, 1))]},
            details,
            full,
        ],
    }


def header_template(name, title):
    return {
        "name": name,
        "components": [rect((0, 1), (1, 1), (0, 0), (0, 64), (0.5, 1)), image([0.14, 0.17, 0.19, 0.95]),
                       button(".", "ActiveRecord.ShowDescription"), {"type": "ActiveRecord"}],
        "children": [{"name": "Label", "components": [rect((0, 0), (1, 1), (0, 0), (-24, -8)), text(title, 22, "MiddleLeft")]}],
    }


def description_template(name, title, body):
    return {
        "name": name,
        "components": [rect((0, 0), (1, 1)), {"type": "ScrollRect", "content": "./Content"}],
        "children": [{
            "name": "Content",
            "components": [rect((0, 1), (1, 1), (0, 0), (-30, 560), (0.5, 1))],
            "children": [
                {"name": "Title", "components": [rect((0, 1), (1, 1), (0, -10), (-20, 50), (0.5, 1)), text(title, 30, "UpperLeft", bold=True)]},
                {"name": "Body", "components": [rect((0, 0), (1, 1), (0, -40), (-20, -100)), text(body, 24, "UpperLeft", (0.82, 0.84, 0.82, 1))]},
            ],
        }],
    }


def write(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    for li, lang in enumerate(LANGS):
        folder = os.path.join(ROOT, lang)
        for type_name, (texts, color, shape) in ITEMS.items():
            write(os.path.join(folder, type_name + lang + ".json"), item_template(type_name, lang, texts[li], color, shape))
        for rec, texts in RECORDS.items():
            title, body = texts[li]
            name = rec + lang
            write(os.path.join(folder, name + ".json"), header_template(name, title))
            write(os.path.join(folder, name + "_Description.json"), description_template(name + "_Description", title, body))


if __name__ == "__main__":
    main()
