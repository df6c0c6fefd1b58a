// The board page: the best entries of each minigame and level, each with a link that plays its
// run in the game's page. Names are shown as text, never as markup.
"use strict";

const chosen = { minigame: 1, level: 1 };
let gameUrl = "";

function element(tag, text) {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = String(text);
  return made;
}

function choiceButtons(container, labels, key) {
  container.replaceChildren();
  labels.forEach((label, index) => {
    const button = element("button", label);
    button.setAttribute("aria-pressed", String(chosen[key] === index + 1));
    button.addEventListener("click", () => {
      chosen[key] = index + 1;
      showChoices();
      showBoard();
    });
    container.append(button);
  });
}

// The minigames as the game's menu lists them, and its levels (shared_limits.js, from the game).
function showChoices() {
  choiceButtons(document.getElementById("minigames"),
                GameLimits.minigameTitles.map((name, i) => `${i + 1}) ${name}`), "minigame");
  choiceButtons(document.getElementById("levels"),
                Array.from({ length: GameLimits.levelCount }, (_, i) => `Level ${i + 1}`), "level");
}

// The game page's link to a run: its text deflated and base64url-coded.
async function runLink(runId, round) {
  const answer = await fetch(`api/runs/${encodeURIComponent(runId)}`);
  if (!answer.ok) throw new Error("the run could not be fetched");
  const deflated = new Blob([await answer.text()]).stream()
    .pipeThrough(new CompressionStream("deflate-raw"));
  const bytes = new Uint8Array(await new Response(deflated).arrayBuffer());
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  const coded = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `${gameUrl}#run=${coded}&round=${round}`;
}

function watchCell(entry) {
  const cell = element("td");
  if (gameUrl) {
    const watch = element("button", "watch");
    watch.addEventListener("click", async () => {
      try {
        window.location.href = await runLink(entry.run, entry.round);
      } catch (error) {
        document.getElementById("status").textContent = error.message;
      }
    });
    cell.append(watch, " ");
  }
  const file = element("a", "run file");
  file.href = `api/runs/${encodeURIComponent(entry.run)}`;
  file.download = `${entry.run}.keys`;
  cell.append(file);
  return cell;
}

// Only the latest choice's answer is shown: one that comes after a newer choice's is dropped.
let boardsAsked = 0;

async function showBoard() {
  const status = document.getElementById("status");
  const rows = document.querySelector("#board tbody");
  const asked = ++boardsAsked;
  status.textContent = "";
  try {
    const answer = await fetch(
      `api/board?minigame=${chosen.minigame}&level=${chosen.level}&limit=100`);
    const board = await answer.json();
    if (asked !== boardsAsked) return;
    if (!answer.ok) throw new Error(board.error || "the board did not answer");
    rows.replaceChildren(...board.entries.map((entry) => {
      const row = element("tr");
      const score = element("td", entry.score);
      score.className = "score";
      row.append(element("td", entry.rank), element("td", entry.name), score,
                 element("td", entry.received.replace("T", " ").replace("Z", " UTC")),
                 watchCell(entry));
      return row;
    }));
    if (board.entries.length === 0) status.textContent = "No entries yet.";
  } catch (error) {
    if (asked !== boardsAsked) return;
    rows.replaceChildren();
    status.textContent = error.message;
  }
}

async function start() {
  try {
    gameUrl = (await (await fetch("config.json")).json()).gameUrl || "";
  } catch (error) {
    gameUrl = "";
  }
  showChoices();
  showBoard();
}

start();
