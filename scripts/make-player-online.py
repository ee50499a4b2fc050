#!/usr/bin/env python3
"""Writes the networked player, content/multiplayer/player.json, from the single-player player
(content/arena/player.json) and his hub (content/arena/ui.json), with the player's state table for
it (content/animations/player_online.json).

The networked player is one template, "PlayerOnline": the body (the squad mates' figure in
other colours) with the networked walking and look, his own hub on the child "UI" (online, its own network view), the down screen "DeadPause",
the camera rig "CameraPlayer" with "Main Camera", the guns beside the body where the others see
them (under "Guns", no sway: a copy must not sway by this device's touches) and the name tag
"NickName". The include also carries the level's "Language" object. Run it again after changing
the single-player player or hub: it rewrites both files.
"""
import copy
import json
import os
import posixpath

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
src_player = json.load(open('content/arena/player.json'))['objects'][0]
src_ui = json.load(open('content/arena/ui.json'))['objects'][0]
lang = json.load(open('content/arena/language.json'))['objects'][0]

# Absolute single-player paths -> paths inside the template (root = "R").
def remap_abs(p):
    m = [("/Player/Camera/Main Camera/Pistol_", "R/Guns/Pistol_"), ("/Player/Camera/Main Camera/Avtomat_", "R/Guns/Avtomat_"),
         ("/Player/Camera", "R/CameraPlayer"), ("/Player", "R"), ("/UI", "R/UI")]
    for a, b in m:
        if p == a or p.startswith(a):
            return b + p[len(a):]
    raise SystemExit("unmapped " + p)

def rel(holder, target):
    r = posixpath.relpath(target, holder)
    if r == ".": return "."
    return r if r.startswith("..") else "./" + r

def fix_refs(obj, path):
    for c in obj.get('components', []):
        for k, v in list(c.items()):
            if isinstance(v, str) and v.startswith('/'):
                c[k] = rel(path, remap_abs(v))
            elif isinstance(v, list):
                for i, x in enumerate(v):
                    if isinstance(x, str) and x.startswith('/'):
                        v[i] = rel(path, remap_abs(x))
                    elif isinstance(x, dict) and isinstance(x.get('target'), str) and x['target'].startswith('/'):
                        x['target'] = rel(path, remap_abs(x['target']))
    for ch in obj.get('children', []):
        fix_refs(ch, path + '/' + ch['name'])

# ---- the hub's UI
ui = copy.deepcopy(src_ui)
ui['children'] = [c for c in ui['children'] if c['name'] not in ('J_pulse', 'M_pulse', 'D_pulse')]
hub = [c for c in ui['components'] if c['type'] == 'UIControl'][0]
for k in ('J_pulse', 'M_pulse', 'D_pulse', 'Button_AIComand'):
    hub[k] = None
hub['CameraPlayer'] = '/Player/Camera'
hub['DeadPause'] = '/UI/DeadPause'
hub['avtomat'] = None  # a rifle comes with the player's choice (WeaponReady)
for c in ui['children']:
    if c['name'] == 'Switch': c['active'] = False
hub['online'] = True
ui['components'].insert(0, {"type": "NetworkView", "observed": ["UIControl"]})
# The down screen: its countdown over the hub, with its own network identity.
ui['children'].append({
    "name": "DeadPause", "active": False,
    "components": [
        {"type": "NetworkView", "observed": ["PauseDead"]},
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
        {"type": "PauseDead", "view": ".", "text": "./Text", "UIControl": "..", "Player": "../.."}],
    "children": [
        {"name": "Text", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, 120], "sizeDelta": [400, 200]},
            {"type": "Text", "text": "20", "fontSize": 120, "alignment": "MiddleCenter", "raycastTarget": False, "color": [1, 0.85, 0.8, 1]}]}]})

# ---- the body
P = copy.deepcopy(src_player)
P['name'] = 'PlayerOnline'
P['position'] = [0, 0.92, -20]
comps = []
for c in P['components']:
    if c['type'] == 'MoveController':
        c['type'] = 'MoveControllerOnline'; c['view'] = '.'
    if c['type'] == 'ViewController':
        c['type'] = 'ViewControllerOnline'; c['view'] = '.'
    comps.append(c)
comps.insert(0, {"type": "NetworkView", "observed": ["WeaponReady", "MoveControllerOnline", "ViewControllerOnline"]})
comps.append({"type": "WeaponReady", "UI": "/UI", "NickName": "/Player/NickName", "NickName_Text": "/Player/NickName/Text",
              "Pistols": ["/Player/Guns/Pistol_%d" % i for i in range(1, 5)],
              "Top_pistols": ["/Player/Guns/Pistol_%d/Top" % i for i in range(1, 5)],
              "Avtomats": ["/Player/Guns/Avtomat_%d" % i for i in range(1, 4)]})
for c in comps:
    if c['type'] == 'Animator': c['states'] = 'animations/player_online.json'
P['components'] = comps
states = json.load(open('content/animations/player.json'))
for st in states.values():
    st['parts'] = {k.replace('Camera/Main Camera/', 'Guns/'): v for k, v in st.get('parts', {}).items()}
with open('content/animations/player_online.json', 'w') as f:
    json.dump(states, f, indent=1)
    f.write('\n')
kids = {c['name']: c for c in P['children']}
cam = kids['Camera']
mc = cam['children'][0]
guns = [g for g in mc['children'] if g['name'].startswith(('Pistol_', 'Avtomat_'))]
mc['children'] = [g for g in mc['children'] if g not in guns]
# The player's own head, helmet and vest sit within a few centimetres of his camera: a near
# plane of 0.22 leaves them out of his view while his guns, half a metre ahead, stay in it.
for c in mc['components']:
    if c['type'] == 'Camera': c['nearClipPlane'] = 0.22
for g in guns:
    g['components'] = [c for c in g['components'] if c['type'] != 'WeaponSway']  # sways by this device's input
cam['name'] = 'CameraPlayer'
cam['components'] = [{"type": "Camera", "enabled": False, "fieldOfView": 60, "farClipPlane": 300, "nearClipPlane": 0.05}]
# The guns where the single-player camera holds them, in front of the torso for the others.
gp = [cam['position'][i] + mc['position'][i] for i in range(3)]
gunsObj = {"name": "Guns", "position": gp, "children": guns}
# The body: the squad mates' figure in the players' own colours, feet on the ground (the root is
# the controller's centre) and the torso round the camera, so that a player's own camera sits
# inside his torso (its faces are drawn from outside only) and sees out while the others see him.
squad = json.load(open('content/templates/squad.json'))['templates']['SquadMate']
body = copy.deepcopy([c for c in squad['children'] if c['name'] == 'Figure'][0])
body['name'] = 'Body'
body['position'] = [0, -0.92, -0.3]
uniform = {'Torso': [0.3, 0.36, 0.22], 'Arm_L': [0.3, 0.36, 0.22], 'Arm_R': [0.3, 0.36, 0.22],
           'Leg_L': [0.2, 0.22, 0.16], 'Leg_R': [0.2, 0.22, 0.16], 'Armband': [0.9, 0.3, 0.2]}
for part in body['children']:
    if part['name'] in ('Arm_L', 'Arm_R', 'Armband'):
        # Arms hang at the sides, out of the player's own view.
        part['position'] = [part['position'][0], part['position'][1] - 0.18, -0.02]
    if part['name'] in ('Head', 'Helmet', 'Vest'):
        part['position'] = [part['position'][0], part['position'][1], part['position'][2] - 0.08]
    for c in part['components']:
        if c['type'] == 'MeshRenderer' and part['name'] in uniform:
            c['color'] = uniform[part['name']]
tag = {"name": "NickName", "active": False, "position": [0, 1.05, 0],
       "components": [{"type": "ShowDescriptionOnline"}],
       "children": [{"name": "Text", "components": [
           {"type": "TextMesh", "text": "", "characterSize": 0.9, "fontSize": 40, "anchor": "LowerCenter", "color": [1, 1, 1, 1]}]}]}
P['children'] = [ui, kids['Target'], kids['Target_back'], cam, gunsObj, body, kids['Steps'], tag]
fix_refs(P, 'R')
language = copy.deepcopy(lang)
lc = language['components'][0]
lc['online'] = True
lc['die'] = None
tmpl = json.load(open('content/arena/player.json'))['templates']
out = {"format": 1, "templates": {"PlayerOnline": P, "HitParticles": tmpl["HitParticles"], "BulletImpact": tmpl["BulletImpact"]}, "objects": [language]}
with open('content/multiplayer/player.json', 'w') as f:
    json.dump(out, f, indent=1)
    f.write('\n')
