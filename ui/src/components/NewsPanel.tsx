import { Calendar } from "lucide-react";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { cn } from "@/lib/utils";
import type { NewsItem } from "@/data/news";

const BADGE_COLOURS: Record<string, string> = {
  update: "bg-launcher-purple/20 text-launcher-purple",
  event: "bg-launcher-accent/20 text-launcher-accent",
};
const OTHER_BADGE_COLOURS = "bg-yellow-500/20 text-yellow-500";

function CategoryBadge({ category }: { category: string }) {
  return (
    <span
      className={cn("rounded-full px-2 py-1 text-xs", BADGE_COLOURS[category] ?? OTHER_BADGE_COLOURS)}
      data-category={category}
    >
      {category.charAt(0).toUpperCase() + category.slice(1)}
    </span>
  );
}

function NewsEntry({ item }: { item: NewsItem }) {
  return (
    <Card className="neo-blur overflow-hidden">
      <div className="flex flex-col items-center md:flex-row">
        {item.imageUrl && (
          <div className="flex min-h-[120px] w-full shrink-0 items-center justify-center overflow-hidden p-4 md:w-48">
            <img
              src={item.imageUrl}
              alt={item.title}
              className="h-full w-full object-cover object-center transition-transform duration-300 hover:scale-105"
            />
          </div>
        )}
        <CardContent className="flex-1 p-4">
          <div className="mb-2 flex items-start justify-between">
            <h3 className="font-medium text-white">{item.title}</h3>
            <CategoryBadge category={item.category} />
          </div>
          <p className="mb-3 text-sm text-gray-400">{item.content}</p>
          <div className="flex items-center text-xs text-gray-500">
            <Calendar className="mr-1" style={{ width: 12, height: 12 }} />
            {item.date}
          </div>
        </CardContent>
      </div>
    </Card>
  );
}

export function NewsPanel({ news }: { news: NewsItem[] }) {
  return (
    <Card className="glass-card h-full">
      <CardHeader className="pb-2">
        <CardTitle className="mb-2 text-white">News &amp; Updates</CardTitle>
      </CardHeader>
      <CardContent className="space-y-4 px-4 pb-4 pt-0 text-left">
        {news.map((item) => (
          <NewsEntry key={item.id} item={item} />
        ))}
      </CardContent>
    </Card>
  );
}
